// DrawBitmap: a host bitmap at the current position, one image pixel per
// device pixel at every zoom, optionally turned or mirrored first.
#pragma once

#include <stdint.h>

#include "core/slot_args.h"

namespace wy700 {

// Moves the current position by (deltaX, deltaY) and draws there the image
// of `height` rows of `rowBytes` bytes: the host's bitmap itself for mode 0,
// otherwise what TransformBitmap builds from it (source srcMaxX + 1 pixels
// wide, srcMaxY + 1 rows). Clipping drops whole bytes at the left and right
// of the window and whole rows at its top and bottom.
void DrawBitmap(FarArg bitmap, int16_t height, int16_t rowBytes, int16_t deltaX, int16_t deltaY,
                int16_t srcMaxX, int16_t srcMaxY, uint8_t mode);

}  // namespace wy700

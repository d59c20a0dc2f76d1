// TransformBitmap: a host bitmap turned a quarter or half turn, or
// mirrored, built in the WorkBuffer for DrawBitmap to draw from there.
#pragma once

#include <stdint.h>

#include "raster/blit_writer.h"

namespace wy700 {

// The largest pixel column and row a transformed source may have (rows of
// at most 127 bytes).
constexpr int16_t TRANSFORM_MAX_COORD = 1015;

// Builds the image `mode` (low byte, not 0) makes of the host's bitmap at
// image.segment:image.offset, whose largest column is srcMaxX and largest
// row srcMaxY (srcMaxX div 8 + 1 bytes per row), and points `image` at it.
// Returns false, having written nothing, when there is no WorkBuffer, the
// source lies beyond the transform limits or `height` rows of image.stride
// bytes would pass the WorkBuffer's end from where the image is built (its
// start for a turn, the upper half for the top-bottom flip alone), so
// DrawBitmap reads only inside it.
bool TransformBitmap(BitmapRows& image, uint16_t height, int16_t srcMaxX, int16_t srcMaxY, uint8_t mode);

}  // namespace wy700

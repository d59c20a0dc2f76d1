// TransformBitmap: a host bitmap turned a quarter or half turn, or
// mirrored, built in the WorkBuffer for DrawBitmap to draw from there.
#pragma once

#include <stdint.h>

#include "core/slot_args.h"

namespace wy700 {

// The largest pixel column and row a transformed source may have (rows of
// at most 127 bytes).
constexpr int16_t TRANSFORM_MAX_COORD = 1015;

struct BuiltImage {
  uint16_t segment;
  uint16_t offset;  // first byte of the built image in the WorkBuffer
};

// Builds the image `mode` (low byte, not 0) makes of the source with
// largest column srcMaxX and largest row srcMaxY (srcMaxX div 8 + 1 bytes
// per row), to be drawn from as `drawnBytes` bytes. Returns false, having
// written nothing, when there is no WorkBuffer, the source lies beyond the
// transform limits or the drawn bytes would pass the WorkBuffer's end from
// where the image is built (its start for a turn, the upper half for the
// top-bottom flip alone), so DrawBitmap reads only inside it.
bool TransformBitmap(FarArg source, int16_t srcMaxX, int16_t srcMaxY, uint8_t mode, uint32_t drawnBytes,
                     BuiltImage& built);

}  // namespace wy700

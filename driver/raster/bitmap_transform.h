// TransformBitmap: a host bitmap turned a quarter or half turn, or
// mirrored, built in the WorkBuffer for DrawBitmap to draw from there.
#pragma once

#include <stdint.h>

#include "raster/blit_writer.h"
#include "core/slot_args.h"

namespace wy700 {

// The largest pixel column and row a transformed source may have (rows of
// at most 127 bytes).
constexpr int16_t TRANSFORM_MAX_COORD = 1015;

struct BuiltImage {
  uint16_t segment;
  uint16_t offset;  // first byte of the built image in the WorkBuffer
};

// Bytes from where `mode` builds its image to the end of the WorkBuffer:
// all of it for a turn, the upper half for the top-bottom flip alone.
uint16_t BuiltImageRoom(uint8_t mode);

// Builds the image `mode` (low byte, not 0) makes of the source with
// largest column srcMaxX and largest row srcMaxY (srcMaxX div 8 + 1 bytes
// per row). Returns false, having written nothing, when there is no
// WorkBuffer or the source lies beyond the transform limits.
bool TransformBitmap(FarArg source, int16_t srcMaxX, int16_t srcMaxY, uint8_t mode, BuiltImage& built);

}  // namespace wy700

// Frame-buffer layout: 400 rows of 160 bytes at segment 0xA000, bit 7 of a
// byte is its leftmost pixel.
#pragma once

#include <stdint.h>

#include "core/driver_state.h"

namespace wy700 {

// RowTable.offset[y] = y * 160: addressing needs no multiplication.
struct RowOffsets {
  uint16_t offset[400];
};
extern const RowOffsets RowTable;
extern const uint8_t LeftMask[8];
extern const uint8_t RightMask[8];
extern const uint8_t BitMask[8];

// Whether far memory in `segment` may reach the frame buffer (linear
// 0xA0000..0xAF9FF). A writer that reads ahead of what it writes reads
// such a source one byte at a time, just before the byte it writes, as if
// the source could change under it.
inline bool segmentMayReachFrameBuffer(uint16_t segment) { return segment > 0x9000 && segment < 0xAFA0; }

struct PixelLocation {
  uint16_t offset;  // byte in the frame buffer
  uint8_t index;    // x mod 8: index into the mask tables
};

// Byte and bit of device pixel (x, y); x is taken unsigned, y indexes RowTable.
// Callers keep 0 <= x <= 1279 and 0 <= y <= 399.
// Always inlined: a call would cost more than the lookup, on every pixel.
inline __attribute__((always_inline)) PixelLocation PixelAddress(int16_t x, int16_t y) {
  const uint16_t ux = static_cast<uint16_t>(x);
  return {static_cast<uint16_t>(RowTable.offset[static_cast<uint16_t>(y)] + (ux >> 3)),
          static_cast<uint8_t>(ux & 7)};
}

inline __attribute__((always_inline)) bool onScreen(int16_t x, int16_t y) {
  return x >= 0 && x <= MAX_X && y >= 0 && y <= MAX_Y;
}

}  // namespace wy700

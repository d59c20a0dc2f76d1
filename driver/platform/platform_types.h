// Types shared by both implementations of the platform seam.
#pragma once

#include <stdint.h>

namespace wy700::platform {

struct DosAllocation {
  bool ok;
  uint16_t segment;  // valid when ok
  uint16_t error;    // DOS error code when !ok
  uint16_t largest;  // largest free block (paragraphs) when !ok
};

// How a mask goes into a frame-buffer byte: byte |= m, byte ^= m, byte &= ~m.
// The image has one more: Mode, the current raster mode's OR or XOR, which
// its code carries as instruction bytes rewritten when the mode changes
// (platform_realmode.h), so that one copy of each writer serves both modes.
enum class FbOp : uint8_t {
  Or,
  Xor,
  Clear,
#if defined(WY700_REALMODE)
  Mode,
#endif
};

// The shape of a walk through the frame buffer, one pixel per step.
//   Column        every step: offset += rowStep (a vertical line)
//   DiagonalRight every step: offset += rowStep and one pixel right
//   DiagonalLeft  every step: offset += rowStep and one pixel left
//   XMajor        every step one pixel right; offset += rowStep when the
//                 error term says so
//   YMajorRight   every step offset += rowStep; one pixel right when the
//                 error term says so
//   YMajorLeft    the same, one pixel left
//   Dashed...     the last three walks, plotting only the pixels the
//                 pattern selects: at every pixel it rotates left by one,
//                 and the pixel is plotted when the bit rotated out is 1
// The error term: at every step error += straight; when the result is
// positive the minor axis steps and error -= diagonal. The one-pixel moves
// shift the mask and pass to the next or previous byte at a byte edge.
enum class FbWalkKind : uint8_t {
  Column,
  DiagonalRight,
  DiagonalLeft,
  XMajor,
  YMajorRight,
  YMajorLeft,
  DashedXMajor,
  DashedYMajorRight,
  DashedYMajorLeft,
};

struct FbWalk {
  uint16_t offset;    // byte of the first pixel
  uint8_t mask;       // the first pixel's bit (one bit set)
  uint16_t pixels;    // pixels plotted, at least 1; the steps after the last one write nothing
  uint16_t rowStep;   // 160 down, 0 - 160 up
  int16_t error;
  int16_t straight;
  int16_t diagonal;
  uint8_t pattern;    // the Dashed walks' pixels, bit 7 first, repeating every 8
};

}  // namespace wy700::platform

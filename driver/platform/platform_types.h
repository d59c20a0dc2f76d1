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

namespace wy700::platform {

// ---- span-table rows of filled shapes (spanClearRows, spanCircleRows,
// spanCircleFill): the table is 4 bytes a row, min then max.

// A circle walked down consecutive rows of a span table. On each row its
// offset from the centre is a, the a >= 1 with a*a - a <= S < a*a + a for
// S = rho*rho - y*y (the nearest root of S); f = S - a*a + a stays in
// 0 .. 2a - 1. From one row to the next S falls by t = 2y + 1, and a moves
// by as many steps as bring f back into its range.
struct SpanCircle {
  uint16_t offset;  // table offset of the first row
  uint16_t rows;    // rows walked, at least 1; |y| <= rho on all of them
  int16_t column;   // centre + a (centre - a on the left) on the first row
  int32_t f;        // S - a*a + a on the first row
  int32_t t;        // 2y + 1 on the first row
  int32_t twoA;     // 2a on the first row
};

// A straight edge walked down consecutive rows (spanEdgeRows): from one row
// to the next r grows by dx, and where it leaves 0 .. d - 1 the column
// moves by one and r by d back into it (|dx| <= d).
struct SpanEdge {
  uint16_t offset;  // table offset of the first row
  uint16_t rows;    // at least 1
  int16_t column;   // on the first row
  int32_t r, dx, d;
};

// How spanCircleFill draws each row: min..max cut to lo..hi (logical
// columns; lo > hi draws nothing), at device column x + bias, in the
// frame-buffer row at rowStart and 160 bytes further for each next row.
struct SpanFill {
  uint16_t rowStart;
  int16_t lo, hi;
  int16_t bias;
};

}  // namespace wy700::platform

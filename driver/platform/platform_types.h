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
//   DiagonalLeft  every step: offset += rowStep and one pixel left (the
//                 image's walk takes rowStep as 160: a diagonal goes down)
//   XMajor        every step one pixel right; offset += rowStep when the
//                 error term says so
//   YMajorRight   every step offset += rowStep; one pixel right when the
//                 error term says so
//   YMajorLeft    the same, one pixel left
//   Dashed...     the last three walks, plotting only the pixels the
//                 pattern selects: at every pixel it rotates left by one,
//                 and the pixel is plotted when the bit rotated out is 1.
//                 The pattern is always 0xCC (two on, two off from the
//                 first pixel), which the image's x-major walk builds in.
// The error term: at every step error += straight; when the result is
// positive the minor axis steps and error -= diagonal. The one-pixel moves
// shift the mask and pass to the next or previous byte at a byte edge.
// The image's raster-mode walks draw an XMajor or YMajor line whose major
// axis is at least 24 times its minor one a run at a time, a row's or a
// column's pixels together (platform_realmode.h): the same pixels. Those
// two walks are given straight > 0 (a line's sloped walks are neither
// horizontal nor vertical), as the runs divide by it.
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
  uint8_t pattern;    // the Dashed walks' pixels, bit 7 first, repeating every 8 (0xCC)
};

// Rows of an 8-pixel picture drawn over bytes it saves first (the arrow
// cursor, fbMaskRows). Row r's masks are masks[2r] (keep: 1 where the pixel
// stays) and masks[2r + 1] (ink: 1 where it is set); a pixel becomes
// (old AND keep) OR ink. Moved right by `shift` pixels, a row covers its
// byte and the next (the pixels moved in stay as they are); unshifted, its
// byte alone. The bytes covered go to `saved`, row by row, left one first.
struct FbMaskRows {
  uint16_t offset;  // the first row's (left) byte
  uint16_t stride;  // from a row's byte to the next row's
  uint8_t shift;    // 0..7
  uint8_t rows;     // at least 1
  const uint8_t* masks;
  uint8_t* saved;
};

// A quarter turn (farQuarterTurn), eight source rows at a time: from
// `read` on, the next up to eight of the `rows` source rows, `readStep`
// apart, are read a byte column at a time, the byte columns one after
// another; each pixel column in them becomes one whole built byte, the
// first row in bit 7 and rows past the source zero, `writeStep` after the
// last, from `write` on, until `columns` built bytes are written. The
// next eight rows start 8 * readStep further on and build the byte column
// right of the last. `read`, `write`, `rows` and the last two fields are
// the walk's own: they are left changed.
struct QuarterTurn {
  uint16_t sourceSegment;
  uint16_t read;
  uint16_t readStep;
  uint16_t segment;  // the built image's
  uint16_t write;
  uint16_t writeStep;
  uint16_t columns;  // at least 1
  uint16_t rows;     // at least 1
  uint16_t blockRead;
  uint16_t columnsLeft;
};

// Rows copied in reverse order (farFlipRows, farHalfTurnRows): `rows`
// source rows of `rowBytes` bytes from `read` on become built rows from
// `write` on, the first source row the last built one. The flip copies
// each row as it is: `read` is the first byte of the last source row,
// `write` that of the first built row. The half turn takes each row's
// bytes last first and bit-reversed, and shifts the row left by 8 - shift
// bits (shift 1..8) with zeros coming in at its end: `read` is the last
// byte of the first source row, `write` the first byte of the last built
// row. `read`, `write` and `rows` are the walk's own: they are left
// changed.
struct ReversedRows {
  uint16_t sourceSegment;
  uint16_t read;
  uint16_t segment;  // the built image's
  uint16_t write;
  uint16_t rowBytes;
  uint16_t rows;  // at least 1
  uint8_t shift;
};

// Rows of bitmap bytes from far memory into the frame buffer (fbBlitRows).
// Each row reads up to `count` source bytes from `from` on; source byte k
// lands with its bit 7 at device x + 8k of the frame-buffer row that starts
// at offset `to`. The next row starts `stride` source bytes and one
// frame-buffer row (160 bytes) further on. x is -7..1279, and the first
// byte of a row reaches column 0. With a bit offset (x mod 8) each
// frame-buffer byte takes the tail of one source byte and the head of the
// next: a row starting left of the screen begins with the tail of its
// first byte, and a row that ends on the screen writes the tail of its
// last byte into one more frame-buffer byte; what lies past the right edge
// is not written. A source that may be the frame buffer itself, or whose
// rows pass offset 0xFFFF of its segment, is read a byte at a time, the
// offsets wrapping within the segment; any other several bytes at a time.
// The record is the walk's scratch: it is left changed.
struct FbBlit {
  uint16_t to;
  uint16_t segment;
  uint16_t from;
  uint16_t stride;
  uint16_t rows;   // at least 1
  uint16_t count;  // at least 1
  int16_t x;
};

// ---- arcs: the walks of the eighth of a circle (shape rows and arcs)

// An arc walk, one pixel per step, steered by the midpoint circle's
// decision value d: at every step, when d < 0, d += e and s += 2;
// otherwise d += s, s += 4 and the minor axis steps; then e += 2.
//   ColumnsRight/Left  every step one pixel right / left; offset +=
//                      rowStep when the minor axis steps
//   RowsRight/Left     every step offset += rowStep; one pixel right /
//                      left when the minor axis steps
enum class FbArcKind : uint8_t { ColumnsRight, ColumnsLeft, RowsRight, RowsLeft };

struct FbArc {
  uint16_t offset;   // byte of the first pixel
  uint8_t mask;      // the first pixel's bit (one bit set)
  uint16_t pixels;   // pixels plotted, at least 1
  uint16_t rowStep;  // 160 down, 0 - 160 up
  int32_t d, e, s;
};

// ---- filled circles wholly on the screen (shape rows)

// The rows of a filled circle of radius r (1..199) by the midpoint walk:
// u counts columns from 0, v starts at r and drops by one after a column
// whose decision value d (from 1 - r: d += 2u + 3 while d < 0, else
// d += 2(u - v) + 5) is >= 0. Column u gives rows centre ± u half-width v,
// and the last column of row v gives rows centre ± v half-width u (both
// span pairs, left - h .. right + h); the walk ends before u passes v.
// The centre row, which comes twice, is written once, or not at all when
// skipCentre (XOR would undo it).
struct FbDisc {
  int16_t r;
  int16_t left, right;     // device columns of the centre's span (left <= right)
  uint16_t centre;         // frame-buffer offsets of rows centre,
  uint16_t top, bottom;    // centre - r and centre + r
  bool skipCentre;
};

// The last column and its row.
struct FbDiscEnd {
  int16_t u, v;
};

}  // namespace wy700::platform

namespace wy700::platform {

// ---- span-table rows of thick arcs (spanCircleRows, spanCircleFill): the
// table is 4 bytes a row, min then max.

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

// How spanCircleFill draws each row: min..max cut to lo..hi (logical
// columns; lo > hi draws nothing), at device column x + bias, in the
// frame-buffer row at rowStart and 160 bytes further for each next row.
struct SpanFill {
  uint16_t rowStart;
  int16_t lo, hi;
  int16_t bias;
};

}  // namespace wy700::platform

// Types of the span-table primitives: the walks that widen the rows of a
// filled shape's SpanTable in far memory, and the pass that draws them.
// A table row is two signed words at off + 4·i: the least x, then the
// greatest. No walk or pass reaches past the end of the table's segment:
// the callers keep every row they name inside the table.
#pragma once

#include <stdint.h>

namespace wy700::platform {

// One pixel a row (an edge at least as steep as 45 degrees). For each of
// `rows` rows: widen the row at `offset` to hold x; offset += rowStep;
// error += straight; when the result is positive, x += xStep and
// error -= diagonal.
struct SpanPixelWalk {
  uint16_t offset;
  int16_t rowStep;  // 4 or -4
  uint16_t rows;    // at least 1
  int16_t x;
  int16_t xStep;
  int32_t error;
  int32_t straight;
  int32_t diagonal;
};

// A run a row (a shallow edge walked left to right). For each of `rows`
// rows: next = cut + quotient; rest -= remainder; when rest drops below 0,
// next += 1 and rest += divisor; widen the row at `offset` to hold
// cut..next - 1; cut = next; offset += rowStep. The walk returns the
// last cut.
struct SpanRunWalk {
  uint16_t offset;
  int16_t rowStep;
  uint16_t rows;
  int16_t cut;
  int16_t quotient;
  int32_t rest;
  int32_t remainder;
  int32_t divisor;
};

// Drawing `rows` table rows from `offset`, row i on the frame-buffer row
// that starts at fbOffset + 160·i: min raised to lo, max lowered to hi; a
// row whose min then exceeds its max is skipped, the others are drawn from
// device column min + bias to max + bias (16-bit sums). lo..hi are the
// logical columns that both the window and the screen show. `uncut` says
// that every row's min and max lie in lo..hi or the row is empty: with a
// bias of 0 the rows are drawn as they stand, with no cut and no move.
struct SpanRows {
  uint16_t offset;
  uint16_t rows;  // at least 1
  uint16_t fbOffset;
  int16_t lo, hi;
  int16_t bias;
  bool uncut;
};

// Rows whose ends move one column a row (a stretch of the sides of a
// 45-degree body), in device columns: on row i (0 <= i < rows) the run
// from the greater of a + aStep·i and lo to the lesser of b + bStep·i and
// hi (steps of ±1), drawn on the frame-buffer row that starts at fbOffset +
// 160·i when it is not empty. lo..hi lie on the screen.
struct SlopedRows {
  int16_t a, b;
  int16_t aStep, bStep;
  int16_t lo, hi;
  uint16_t fbOffset;
  uint16_t rows;  // at least 1
};

// The end masks of a run: pixels b..7 of its first byte (b = its first
// column's bit), then pixels 0..b of its last.
inline constexpr uint8_t kSpanEndMasks[16] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01,
                                              0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

}  // namespace wy700::platform

// The SpanTable: the least and greatest logical x recorded on each device
// row of a filled shape, kept at the start of the WorkBuffer for one call.
//
// A filled shape records the pixels of its boundary (RecordSpanEdge,
// RecordSpanRun32) and then has every row drawn once as one horizontal run
// (FillSpanRows). Rows
// are device rows, so at any zoom each device pixel of the shape is written
// exactly once. The table covers only rows the clip window shows on the
// device, at most 400, so it never reaches past the buffer's 4096 rows
// whatever the origin, and no row above device row 0 or below row 399 is
// kept or drawn.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace wy700 {

// Rows of two words the 16 KB WorkBuffer can hold.
constexpr uint16_t SPAN_TABLE_CAPACITY = 4096;

struct SpanTable {
  uint16_t segment;  // WorkBuffer segment; rows is 0 when there is none
  uint16_t offset;
  int16_t firstRow;  // device row of table row 0
  int16_t rows;      // 0: empty, nothing is recorded or drawn
  int32_t rowOfY;    // at zoom 1, table row of logical y = y + rowOfY
  bool direct;       // zoom 1: rows and columns need no lookup
  // Set by a shape that knows every x it records lies in the window's
  // columns that the screen shows: at zoom 1 with the origin at the
  // window's left column its rows are drawn with no cut.
  bool onScreen;
};

// An empty table over the device rows of logical rows yFrom..yTo (the
// shape's rows) that the clip window shows (every row's min above its
// max). Empty when there is no WorkBuffer, the window is inverted or it
// shows none of those rows.
SpanTable ResetSpanTable(int32_t yFrom, int32_t yTo);

// x held just outside the clip window, to clipXMin - 1 .. clipXMax + 1
// within the 16-bit range: the same row is drawn and nothing wraps.
int16_t HoldNearWindow(int32_t x);

// Widens the row of logical row y so that it holds xFrom..xTo (xFrom <=
// xTo). Rows outside the clip window, off the device or outside the 16-bit
// range are ignored; x is held near the window (HoldNearWindow).
void RecordSpanRun32(const SpanTable& table, int32_t xFrom, int32_t xTo, int32_t y);

// What FillSpanRows drew: whether any row, and the last (lowest) row drawn
// as the logical point (its recorded max x, a logical y of that row).
struct SpanFillEnd {
  bool drawn;
  int16_t x;
  int16_t y;
};

// The table row of logical row y, or -1 when y is not kept. Inline, like
// WidenSpanRow: a fill records every row of every edge through them.
int32_t spanRowLookup(const SpanTable& table, int32_t y);
inline int32_t SpanRowOf(const SpanTable& t, int32_t y) {
  if (!t.direct) return spanRowLookup(t, y);
  const int32_t row = y + t.rowOfY;  // at zoom 1 the table's rows lie in the window
  return static_cast<uint32_t>(row) < static_cast<uint32_t>(t.rows) ? row : -1;
}

// Widens table row `row` (0 <= row < rows) to hold xFrom..xTo.
__attribute__((noinline)) inline void WidenSpanRow(const SpanTable& t, int32_t row, int16_t xFrom, int16_t xTo) {
  platform::spanWiden(t.segment, static_cast<uint16_t>(t.offset + (static_cast<uint16_t>(row) << 2)), xFrom, xTo);
}

// Draws every non-empty row, top row first, as one horizontal run of device
// pixels in the raster mode (the same pixels PutLine draws), cut to the clip
// window: a row lying wholly left or right of the window is skipped.
SpanFillEnd FillSpanRows(const SpanTable& table);

// The rows of a 45-degree body (platform/span_types.h), from device row
// firstRow on.
void FillSlopedRows(platform::SlopedRows& rows, int16_t firstRow);

}  // namespace wy700

// The SpanTable: the least and greatest logical x recorded on each device
// row of a filled shape, kept at the start of the WorkBuffer for one call.
//
// A filled shape records the pixels of its boundary (RecordSpanPoint) and
// then has every row drawn once as one horizontal run (FillSpanRows). Rows
// are device rows, so at any zoom each device pixel of the shape is written
// exactly once; at zoom 1 row i is logical row clipYMin + i, as the shape
// code expects. The table covers only the rows the clip window shows on the
// device, at most 400, so it never reaches past the buffer's 4096 rows
// whatever the origin, and no row above device row 0 or below row 399 is
// kept or drawn.
#pragma once

#include <stdint.h>

namespace wy700 {

// Rows of two words the 16 KB WorkBuffer can hold.
constexpr uint16_t SPAN_TABLE_CAPACITY = 4096;

struct SpanTable {
  uint16_t segment;  // WorkBuffer segment; rows is 0 when there is none
  uint16_t offset;
  int16_t firstRow;  // device row of table row 0
  int16_t rows;      // 0: empty, nothing is recorded or drawn
};

// An empty table over the device rows of the clip window (every row's
// min above its max). Empty when there is no WorkBuffer, the window is
// inverted or it shows no device row.
SpanTable ResetSpanTable();

// Widens the row of logical row y so that it holds x. Points on rows outside
// the clip window or off the device are ignored; x is kept as given.
void RecordSpanPoint(const SpanTable& table, int16_t x, int16_t y);

// What FillSpanRows drew: whether any row, and the last (lowest) row drawn
// as the logical point (its recorded max x, a logical y of that row).
struct SpanFillEnd {
  bool drawn;
  int16_t x;
  int16_t y;
};

// Draws every non-empty row, top row first, as one horizontal device line
// in the raster mode, cut to the clip window: a row lying wholly left or
// right of the window is skipped.
SpanFillEnd FillSpanRows(const SpanTable& table);

}  // namespace wy700

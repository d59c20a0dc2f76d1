// SpanTable rows in the WorkBuffer: min then max, two signed words a row.
#include "geometry/span_table.h"

#include "geometry/pipeline.h"
#include "geometry/wide_lines.h"
#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/line_writers.h"
#include "raster/ink.h"
#include "raster/pixel.h"
#include "raster/raster_mode.h"

namespace wy700 {

namespace {

// Sentinels of an empty row: any recorded x lowers min and raises max.
constexpr int16_t EMPTY_MIN = INT16_MAX;
constexpr int16_t EMPTY_MAX = INT16_MIN;

// The least and the greatest x of a row.
int16_t minOf(uint32_t row) { return static_cast<int16_t>(row); }
int16_t maxOf(uint32_t row) { return static_cast<int16_t>(row >> 16); }

int16_t lesser(int16_t a, int16_t b) { return a < b ? a : b; }
int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }
int16_t greater(int16_t a, int16_t b) { return a > b ? a : b; }

// A logical y of device row `row`: at zoom 1 the row itself, otherwise the
// last logical row of the window that the row shows.
int16_t logicalRow(int16_t row) {
  const int32_t band = static_cast<int32_t>(row - state.originY) * state.zoom;
  const int32_t y = static_cast<int32_t>(state.clipYMin) + band + (state.zoom - 1);
  return y > state.clipYMax ? state.clipYMax : static_cast<int16_t>(y);
}

}  // namespace

SpanTable ResetSpanTable(int32_t yFrom, int32_t yTo) {
  SpanTable t = {state.workBuffer.segment, state.workBuffer.offset, 0, 0, 0, state.zoom == 1, false};
  // The shape's rows in the window: none when the window is inverted or
  // the shape lies above or below it.
  const int32_t top = max32(yFrom, state.clipYMin), bottom = min32(yTo, state.clipYMax);
  if (t.segment == 0 || top > bottom || state.originY > MAX_Y) return t;
  t.firstRow = greater(deviceY(static_cast<int16_t>(top)), 0);
  const int16_t lastRow = lesser(deviceY(static_cast<int16_t>(bottom)), MAX_Y);
  if (lastRow < t.firstRow) return t;
  static_assert(MAX_Y + 1 <= SPAN_TABLE_CAPACITY, "every device row fits the table");
  t.rows = static_cast<int16_t>(lastRow - t.firstRow + 1);
  t.rowOfY = static_cast<int32_t>(state.originY) - state.clipYMin - t.firstRow;
  static_assert(EMPTY_MIN == 0x7FFF && EMPTY_MAX == INT16_MIN, "spanClear writes these");
  platform::spanClear(t.segment, t.offset, static_cast<uint16_t>(t.rows));
  return t;
}

int32_t spanRowLookup(const SpanTable& t, int32_t y) {
  if (y < state.clipYMin || y > state.clipYMax) return -1;
  const int32_t row = deviceY(static_cast<int16_t>(y)) - t.firstRow;
  return static_cast<uint32_t>(row) < static_cast<uint32_t>(t.rows) ? row : -1;
}

namespace {

// At any zoom but 1 each row's ends are mapped on their own, in the ink of
// the raster mode, picked once for the whole fill. Returns 1 + the last
// row drawn, 0 when none was. The window is copied into locals first:
// natively every frame-buffer write could alias it and would have it read
// again. (The table is read in place: its copy costs the image more bytes
// than its reads cost the rows.)
template <class Ink>
uint16_t fillRows(const SpanTable& t) {
  const int16_t clipXMin = state.clipXMin, clipXMax = state.clipXMax;
  uint16_t drawn = 0, off = t.offset;
  for (int16_t i = 0; i < t.rows; ++i, off = static_cast<uint16_t>(off + 4)) {
    const uint32_t words = platform::spanRead(t.segment, off);
    const int16_t lo = greater(minOf(words), clipXMin);
    const int16_t hi = lesser(maxOf(words), clipXMax);
    if (lo > hi) continue;  // empty (min above max), or wholly beside the window
    const int16_t a = deviceX(lo), b = deviceX(hi);
    if (a > MAX_X || b < 0) continue;
    line_walk::horizontalRun<Ink>(greater(a, 0), lesser(b, MAX_X), static_cast<int16_t>(t.firstRow + i));
    drawn = static_cast<uint16_t>(i + 1);
  }
  return drawn;
}

}  // namespace

__attribute__((noinline)) void FillSlopedRows(platform::SlopedRows& r, int16_t firstRow) {
  SelectFrameBuffer();
  r.fbOffset = RowTable.offset[firstRow];
  withRasterInk([&](auto ink) { platform::fbSlopedRows<decltype(ink)::op>(r); });
}

namespace {

// At zoom 1 a row's columns map by one addition, so the whole table is one
// platform pass: each row cut to the columns that both the window and the
// screen show (lo..hi), then moved by the bias. Returns as fillRows does.
uint16_t fillDirect(const SpanTable& t) {
  const int32_t lo = max32(state.clipXMin, static_cast<int32_t>(state.clipXMin) - state.originX);
  const int32_t hi = min32(state.clipXMax, static_cast<int32_t>(state.clipXMin) - state.originX + MAX_X);
  if (lo > hi) return 0;
  const platform::SpanRows rows = {t.offset,
                                   static_cast<uint16_t>(t.rows),
                                   RowTable.offset[t.firstRow],
                                   static_cast<int16_t>(lo),
                                   static_cast<int16_t>(hi),
                                   static_cast<int16_t>(state.originX - state.clipXMin),
                                   t.onScreen};
  uint16_t drawn = 0;
  withRasterInk([&](auto ink) { drawn = platform::fbSpanRows<decltype(ink)::op>(t.segment, rows); });
  return drawn;
}

}  // namespace

SpanFillEnd FillSpanRows(const SpanTable& t) {
  uint16_t drawn = 0;
  if (t.rows > 0) {
    SelectFrameBuffer();
    if (t.direct)
      drawn = fillDirect(t);
    else
      withRasterInk([&](auto ink) { drawn = fillRows<decltype(ink)>(t); });
  }
  if (drawn == 0) return {false, 0, 0};
  const uint16_t row = static_cast<uint16_t>(drawn - 1);
  return {true, maxOf(platform::spanRead(t.segment, static_cast<uint16_t>(t.offset + (row << 2)))),
          logicalRow(static_cast<int16_t>(t.firstRow + row))};
}

int16_t HoldNearWindow(int32_t x) {
  const int32_t left = static_cast<int32_t>(state.clipXMin) - 1;
  const int32_t right = static_cast<int32_t>(state.clipXMax) + 1;
  return saturate16(x < left ? left : x > right ? right : x);
}

void RecordSpanRun32(const SpanTable& t, int32_t xFrom, int32_t xTo, int32_t y) {
  if (y < INT16_MIN || y > INT16_MAX) return;
  const int32_t row = SpanRowOf(t, y);
  if (row >= 0) WidenSpanRow(t, row, HoldNearWindow(xFrom), HoldNearWindow(xTo));
}

}  // namespace wy700

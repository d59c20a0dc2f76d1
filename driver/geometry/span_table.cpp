// SpanTable rows in the WorkBuffer: min then max, two signed words a row.
#include "geometry/span_table.h"

#include "geometry/pipeline.h"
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

int16_t readWord(const SpanTable& t, uint16_t off) {
  return static_cast<int16_t>(platform::farRead16(t.segment, off));
}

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
  SpanTable t = {state.workBuffer.segment, state.workBuffer.offset, 0, 0, 0, state.zoom == 1};
  if (t.segment == 0 || state.clipYMin > state.clipYMax || state.originY > MAX_Y) return t;
  if (yFrom > state.clipYMax || yTo < state.clipYMin || yFrom > yTo) return t;
  const int16_t top = yFrom > state.clipYMin ? static_cast<int16_t>(yFrom) : state.clipYMin;
  const int16_t bottom = yTo < state.clipYMax ? static_cast<int16_t>(yTo) : state.clipYMax;
  t.firstRow = greater(deviceY(top), 0);
  const int16_t lastRow = lesser(deviceY(bottom), MAX_Y);
  if (lastRow < t.firstRow) return t;
  t.rows = static_cast<int16_t>(lastRow - t.firstRow + 1);  // at most 400
  t.rowOfY = static_cast<int32_t>(state.originY) - state.clipYMin - t.firstRow;
  if (t.rows > static_cast<int16_t>(SPAN_TABLE_CAPACITY)) t.rows = SPAN_TABLE_CAPACITY;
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

// Every row in the ink of the raster mode, picked once for the whole fill.
// The table and the window are copied into locals first: natively every
// frame-buffer write could alias them and would have them read again.
template <class Ink>
SpanFillEnd fillRows(const SpanTable& table) {
  const SpanTable t = table;
  SpanFillEnd end = {false, 0, 0};
  const int16_t clipXMin = state.clipXMin, clipXMax = state.clipXMax;
  const int32_t xBias = static_cast<int32_t>(state.originX) - clipXMin;
  uint16_t off = t.offset;
  int16_t lastRow = -1;
  for (int16_t i = 0; i < t.rows; ++i, off = static_cast<uint16_t>(off + 4)) {
    const int16_t min = readWord(t, off);
    const int16_t max = readWord(t, static_cast<uint16_t>(off + 2));
    const int16_t lo = greater(min, clipXMin);
    const int16_t hi = lesser(max, clipXMax);
    if (min > max || lo > hi) continue;  // empty, or wholly beside the window
    const int32_t a = t.direct ? lo + xBias : deviceX(lo);
    const int32_t b = t.direct ? hi + xBias : deviceX(hi);
    if (a > MAX_X || b < 0) continue;
    const int16_t row = static_cast<int16_t>(t.firstRow + i);
    line_walk::horizontalRun<Ink>(static_cast<int16_t>(a < 0 ? 0 : a), static_cast<int16_t>(b > MAX_X ? MAX_X : b),
                                  row);
    end.drawn = true;
    end.x = max;
    lastRow = row;
  }
  if (end.drawn) end.y = logicalRow(lastRow);
  return end;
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
// screen show (lo..hi), then moved by the bias.
SpanFillEnd fillDirect(const SpanTable& t) {
  const int32_t lo = max32(state.clipXMin, static_cast<int32_t>(state.clipXMin) - state.originX);
  const int32_t hi = min32(state.clipXMax, static_cast<int32_t>(state.clipXMin) - state.originX + MAX_X);
  if (lo > hi) return {false, 0, 0};
  const platform::SpanRows rows = {t.offset,
                                   static_cast<uint16_t>(t.rows),
                                   RowTable.offset[t.firstRow],
                                   static_cast<int16_t>(lo),
                                   static_cast<int16_t>(hi),
                                   static_cast<int16_t>(state.originX - state.clipXMin)};
  uint16_t drawn = 0;
  withRasterInk([&](auto ink) { drawn = platform::fbSpanRows<decltype(ink)::op>(t.segment, rows); });
  if (drawn == 0) return {false, 0, 0};
  const uint16_t row = static_cast<uint16_t>(drawn - 1);
  return {true, readWord(t, static_cast<uint16_t>(t.offset + (row << 2) + 2)),
          logicalRow(static_cast<int16_t>(t.firstRow + row))};
}

}  // namespace

SpanFillEnd FillSpanRows(const SpanTable& t) {
  if (t.rows <= 0) return {false, 0, 0};
  SelectFrameBuffer();
  if (t.direct) return fillDirect(t);
  SpanFillEnd end;
  withRasterInk([&](auto ink) { end = fillRows<decltype(ink)>(t); });
  return end;
}

namespace {

int16_t heldNearWindow(int32_t x) {
  const int32_t left = static_cast<int32_t>(state.clipXMin) - 1;
  const int32_t right = static_cast<int32_t>(state.clipXMax) + 1;
  if (x < left) x = left;
  if (x > right) x = right;
  if (x < INT16_MIN) x = INT16_MIN;
  if (x > INT16_MAX) x = INT16_MAX;
  return static_cast<int16_t>(x);
}

}  // namespace

void RecordSpanRun32(const SpanTable& t, int32_t xFrom, int32_t xTo, int32_t y) {
  if (y < INT16_MIN || y > INT16_MAX) return;
  const int32_t row = SpanRowOf(t, y);
  if (row >= 0) WidenSpanRow(t, row, heldNearWindow(xFrom), heldNearWindow(xTo));
}

}  // namespace wy700

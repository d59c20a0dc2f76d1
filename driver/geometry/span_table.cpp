// SpanTable rows in the WorkBuffer: min then max, two signed words a row.
#include "geometry/span_table.h"

#include "geometry/pipeline.h"
#include "platform/platform.h"
#include "raster/raster_mode.h"

namespace wy700 {

namespace {

// Sentinels of an empty row: any recorded x lowers min and raises max.
constexpr int16_t EMPTY_MIN = INT16_MAX;
constexpr int16_t EMPTY_MAX = INT16_MIN;

uint16_t rowOffset(const SpanTable& t, int16_t row) {
  return static_cast<uint16_t>(t.offset + (static_cast<uint16_t>(row) << 2));
}

int16_t readWord(const SpanTable& t, uint16_t off) {
  return static_cast<int16_t>(platform::farRead16(t.segment, off));
}

void writeWord(const SpanTable& t, uint16_t off, int16_t v) {
  platform::farWrite16(t.segment, off, static_cast<uint16_t>(v));
}

int16_t lesser(int16_t a, int16_t b) { return a < b ? a : b; }
int16_t greater(int16_t a, int16_t b) { return a > b ? a : b; }

// A logical y of device row `row`: at zoom 1 the row itself, otherwise the
// last logical row of the window that the row shows.
int16_t logicalRow(int16_t row) {
  const int32_t band = static_cast<int32_t>(row - state.originY) * state.zoom;
  const int32_t y = static_cast<int32_t>(state.clipYMin) + band + (state.zoom - 1);
  return y > state.clipYMax ? state.clipYMax : static_cast<int16_t>(y);
}

}  // namespace

SpanTable ResetSpanTable() {
  SpanTable t = {state.workBuffer.segment, state.workBuffer.offset, 0, 0};
  if (t.segment == 0 || state.clipYMin > state.clipYMax || state.originY > MAX_Y) return t;
  t.firstRow = greater(state.originY, 0);
  const int16_t lastRow = lesser(deviceY(state.clipYMax), MAX_Y);
  if (lastRow < t.firstRow) return t;
  t.rows = static_cast<int16_t>(lastRow - t.firstRow + 1);  // at most 400
  if (t.rows > static_cast<int16_t>(SPAN_TABLE_CAPACITY)) t.rows = SPAN_TABLE_CAPACITY;
  uint16_t off = t.offset;
  for (int16_t i = 0; i < t.rows; ++i) {
    writeWord(t, off, EMPTY_MIN);
    writeWord(t, static_cast<uint16_t>(off + 2), EMPTY_MAX);
    off = static_cast<uint16_t>(off + 4);
  }
  return t;
}

void RecordSpanPoint(const SpanTable& t, int16_t x, int16_t y) {
  if (t.rows <= 0 || y < state.clipYMin || y > state.clipYMax) return;
  const int16_t row = static_cast<int16_t>(deviceY(y) - t.firstRow);
  if (row < 0 || row >= t.rows) return;
  const uint16_t off = rowOffset(t, row);
  if (x < readWord(t, off)) writeWord(t, off, x);
  const uint16_t maxOff = static_cast<uint16_t>(off + 2);
  if (x > readWord(t, maxOff)) writeWord(t, maxOff, x);
}

SpanFillEnd FillSpanRows(const SpanTable& t) {
  SpanFillEnd end = {false, 0, 0};
  uint16_t off = t.offset;
  for (int16_t i = 0; i < t.rows; ++i, off = static_cast<uint16_t>(off + 4)) {
    const int16_t min = readWord(t, off);
    const int16_t max = readWord(t, static_cast<uint16_t>(off + 2));
    if (min > max || min > state.clipXMax || max < state.clipXMin) continue;
    const int16_t a = deviceX(greater(min, state.clipXMin));
    const int16_t b = deviceX(lesser(max, state.clipXMax));
    if (a > MAX_X || b < 0) continue;
    const int16_t row = static_cast<int16_t>(t.firstRow + i);
    PutLine(greater(a, 0), row, lesser(b, MAX_X), row);
    end = {true, max, logicalRow(row)};
  }
  return end;
}

}  // namespace wy700

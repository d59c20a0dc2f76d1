// DrawOval and DrawOvalRel: circles and obrounds, outlined or filled.
//
// The outline is the midpoint circle, eight points a column, each end arc
// of an obround moved out along the long axis by the half-length of the
// straight sides. A filled circle is drawn row by row; a filled obround is
// a trace with round ends. Only the columns whose points or rows can reach
// the clip window are walked.
#include "geometry/ovals.h"

#include "geometry/dots.h"
#include "geometry/midpoint.h"
#include "geometry/pipeline.h"
#include "geometry/traces.h"
#include "geometry/wide_lines.h"
#include "raster/frame_buffer.h"
#include "raster/ink.h"
#include "raster/pixel.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

using midpoint::Circle;
using midpoint::Range;

// The clip window as absolute offsets from a centre, per axis.
Range windowColumns(int32_t x) { return midpoint::absolute(state.clipXMin - x, state.clipXMax - x); }
Range windowRows(int32_t y) { return midpoint::absolute(state.clipYMin - y, state.clipYMax - y); }

// A logical point in the window at zoom 1, written in the ink of Ink: the
// mapping is two additions.
template <class Ink>
struct DirectDot {
  int32_t xBias, yBias;
  void operator()(int32_t px, int32_t py) const {
    if (px > state.clipXMax || py > state.clipYMax || px < state.clipXMin || py < state.clipYMin) return;
    const int32_t dx = px + xBias, dy = py + yBias;
    if (dx < 0 || dx > MAX_X || dy < 0 || dy > MAX_Y) return;
    Ink::apply(static_cast<uint16_t>(RowTable.offset[dy] + (dx >> 3)), BitMask[dx & 7]);
  }
};

// Any other zoom: through the dot plotter and the zoom table.
struct MappedDot {
  void operator()(int32_t px, int32_t py) const { PlotPoint(px, py); }
};

// The eight points of column u in their order; dx (wide) or dy (tall)
// moves the positive half of the long axis out and the negative half in.
template <class Dot>
struct OutlinePoints {
  Dot dot;
  int32_t x, y, dx, dy;
  void operator()(int32_t a, int32_t b, bool) const {
    dot(x + a + dx, y + b + dy);
    dot(x + b + dx, y + a + dy);
    dot(x + b + dx, y - a - dy);
    dot(x - b - dx, y - a - dy);
    dot(x - b - dx, y + a + dy);
    dot(x + a + dx, y - b - dy);
    dot(x - a - dx, y - b - dy);
    dot(x - a - dx, y + b + dy);
  }
};

template <class Dot>
void walkOutline(const Circle& c, Range steep, Range shallow, Dot dot, int32_t x, int32_t y, int32_t dx,
                 int32_t dy) {
  OutlinePoints<Dot> plot = {dot, x, y, dx, dy};
  midpoint::walkColumns(c, steep, shallow, plot);
}

void outline(int32_t x, int32_t y, uint16_t r, int32_t dx, int32_t dy) {
  if (dx != 0) {
    DrawLine32(x - dx, y + r, x + dx, y + r);
    DrawLine32(x - dx, y - r, x + dx, y - r);
  } else if (dy != 0) {
    DrawLine32(x + r, y - dy, x + r, y + dy);
    DrawLine32(x - r, y - dy, x - r, y + dy);
  }
  SelectFrameBuffer();
  const Circle c(r);
  // (±(u + dx), ±(v + dy)) can be in the window only for u in `steep`,
  // (±(v + dx), ±(u + dy)) only for u in `shallow`.
  const Range cols = midpoint::shifted(windowColumns(x), dx);
  const Range rows = midpoint::shifted(windowRows(y), dy);
  const Range steep = midpoint::intersect(cols, c.columnsWithRowIn(rows));
  const Range shallow = midpoint::intersect(rows, c.columnsWithRowIn(cols));
  if (state.zoom != 1) {
    walkOutline(c, steep, shallow, MappedDot{}, x, y, dx, dy);
    return;
  }
  // The raster mode picks the ink once for the whole outline.
  const int32_t xBias = static_cast<int32_t>(state.originX) - state.clipXMin;
  const int32_t yBias = static_cast<int32_t>(state.originY) - state.clipYMin;
  withRasterInk([&](auto ink) {
    walkOutline(c, steep, shallow, DirectDot<decltype(ink)>{xBias, yBias}, x, y, dx, dy);
  });
}

// The rows of the filled circle: row ±u at half-width v for every column,
// and row ±v at half-width u for the last column of each row v (the
// midpoint order, which draws the centre row twice).
template <class Row>
struct FilledRows {
  Row& row;
  void operator()(int32_t u, int32_t v, bool rowEnds) {
    row(v, u);
    if (rowEnds && u < v) row(u, v);
  }
};

template <class Row>
void walkFilledRows(int32_t y, const Circle& c, Row& row) {
  const Range rows = windowRows(y);
  FilledRows<Row> visit = {row};
  midpoint::walkColumns(c, midpoint::intersect(rows, {0, c.lastColumn}), c.columnsWithRowIn(rows),
                        visit);
}

// At zoom 1 each row pair is two clipped rows, lower row first, each
// written on its own (the centre row twice).
struct LinePair {
  int32_t x, y;
  void operator()(int32_t h, int32_t k) const {
    DrawSpanRow(x - h, x + h, y + k);
    DrawSpanRow(x - h, x + h, y - k);
  }
};

struct RecordPair {
  const SpanTable& table;
  int32_t x, y;
  void operator()(int32_t h, int32_t k) const {
    RecordSpanPoint32(table, x - h, y + k);
    RecordSpanPoint32(table, x + h, y + k);
    RecordSpanPoint32(table, x - h, y - k);
    RecordSpanPoint32(table, x + h, y - k);
  }
};

// At zoom 1 the rows are lines of their own; at any other zoom several
// logical rows share a device row, so the rows go through the span table
// and each device row is drawn once, scaled like the outline.
void filledCircle(int32_t x, int32_t y, uint16_t r) {
  const Circle c(r);
  if (state.zoom == 1) {
    LinePair pair = {x, y};
    walkFilledRows(y, c, pair);
  } else {
    const SpanTable table = ResetSpanTable(y - r, y + r);
    RecordPair pair = {table, x, y};
    walkFilledRows(y, c, pair);
    FillSpanRows(table);
  }
  // Where the last row pair of the whole circle leaves the position.
  const int32_t u = c.lastColumn;
  const int32_t v = c.rowOf(u);
  state.curX = static_cast<int16_t>(x + (u == v ? v : u));
  state.curY = static_cast<int16_t>(y - (u == v ? u : v));
}

}  // namespace

void RecordFilledCircle(const SpanTable& table, int32_t x, int32_t y, uint16_t r) {
  if (r == 0) return;
  RecordPair pair = {table, x, y};
  walkFilledRows(y, Circle(r), pair);
}

void Oval(int32_t x, int32_t y, uint16_t rx, uint16_t ry, bool filled) {
  state.curX = static_cast<int16_t>(x);
  state.curY = static_cast<int16_t>(y);
  if (rx == 0 || ry == 0 || clipWindowInverted()) return;
  if (x - rx > state.clipXMax || x + rx < state.clipXMin || y - ry > state.clipYMax ||
      y + ry < state.clipYMin)
    return;
  const uint16_t r = rx < ry ? rx : ry;
  const int32_t dx = rx > ry ? rx - ry : 0;
  const int32_t dy = ry > rx ? ry - rx : 0;
  if (!filled) {
    outline(x, y, r, dx, dy);
    state.curX = static_cast<int16_t>(x);
    state.curY = static_cast<int16_t>(y);
    return;
  }
  if (dx == 0 && dy == 0) {
    filledCircle(x, y, r);
    return;
  }
  const uint32_t width = 2 * static_cast<uint32_t>(r) + 1;
  const uint16_t w = width > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(width);
  Trace(x - dx, y - dy, x + dx, y + dy, w, TRACE_ROUND);
}

uint32_t opDrawOval(const uint16_t* args) {
  Oval(argInt(args, 0), argInt(args, 1), args[2], args[3], argByte(args, 4) != 0);
  return 0;
}

uint32_t opDrawOvalRel(const uint16_t* args) {
  Oval(static_cast<int16_t>(state.curX + argInt(args, 0)),
       static_cast<int16_t>(state.curY + argInt(args, 1)), args[2], args[3], argByte(args, 4) != 0);
  return 0;
}

}  // namespace wy700

// DrawTrace and DrawTraceRel: wide lines.
//
// The body is the rectangle whose long sides are the centre line moved by
// (ox, oy) to either side: exact for horizontal and vertical lines, 0.7071
// times the width at 45 degrees, the width times the normal through an
// integer square root for other slopes. At zoom 1 a filled body is a
// rectangle fill, a set of 45-degree lines or a scan fill through the span
// table, and round ends are filled circles. At any other zoom the whole
// filled trace, ends included, goes through one span table, so its pieces
// scale alike and every device pixel is written once.
//
// Corners and walks are 32-bit, so no part of a trace wraps around the
// 16-bit coordinate range, and the walks visit only what the window shows.
#include "geometry/traces.h"

#include "geometry/midpoint.h"
#include "geometry/ovals.h"
#include "geometry/pipeline.h"
#include "geometry/span_edges.h"
#include "geometry/span_table.h"
#include "geometry/trace_sqrt.h"
#include "geometry/wide_lines.h"
#include "raster/rect_ops.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t sign32(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

struct Point {
  int32_t x, y;
};

// P1 = start + o, P2 = start - o, P3 = end + o, P4 = end - o.
struct Body {
  Point p[4];
  bool diagonal;  // 45 degrees
  bool axis;      // horizontal or vertical (or a single point)
};

struct Offset {
  int32_t ox, oy;
};

// (n / l rounded to nearest) halved.
int32_t halfQuotient(uint32_t n, uint16_t l) {
  uint32_t q = n / l;
  if (2 * (n % l) >= l) ++q;
  return static_cast<int32_t>(q >> 1);
}

// The normal for slopes other than 0, 45 and 90 degrees. Lines longer
// than 16383 are measured on their direction halved until it fits, which
// keeps the normal's direction and length.
Offset generalOffset(uint16_t w, int32_t dx, int32_t dy) {
  uint32_t sx = static_cast<uint32_t>(abs32(dx));
  uint32_t sy = static_cast<uint32_t>(abs32(dy));
  while (sx >= 0x4000 || sy >= 0x4000 || sx * sx + sy * sy >= (1UL << 28)) {
    sx >>= 1;
    sy >>= 1;
  }
  const uint16_t l = TraceSqrt(sx * sx + sy * sy, static_cast<uint16_t>(sx > sy ? sx : sy));
  const int32_t ox = halfQuotient(w * sy, l);
  const int32_t oy = halfQuotient(w * sx, l);
  return {dy < 0 ? -ox : ox, dx > 0 ? -oy : oy};
}

Offset diagonalOffset(uint16_t w, int32_t dx, int32_t dy) {
  const int32_t o = static_cast<int32_t>(((static_cast<uint32_t>(w) * 7071 + 5000) / 10000) >> 1);
  return {dy > 0 ? o : -o, dx < 0 ? o : -o};
}

Body bodyOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t w) {
  const int32_t h = w >> 1;
  const int32_t dx = x2 - x1, dy = y2 - y1;
  Body b{};
  b.axis = dx == 0 || dy == 0;
  if (dy == 0) {
    b.p[0] = {x1, y1 + h};
    b.p[1] = {x1, y1 - h};
    b.p[2] = {x2, y1 + h};
    b.p[3] = {x2, y1 - h};
    return b;
  }
  if (dx == 0) {
    b.p[0] = {x1 - h, y1};
    b.p[1] = {x1 + h, y1};
    b.p[2] = {x1 - h, y2};
    b.p[3] = {x1 + h, y2};
    return b;
  }
  b.diagonal = abs32(dx) == abs32(dy);
  const Offset o = b.diagonal ? diagonalOffset(w, dx, dy) : generalOffset(w, dx, dy);
  b.p[0] = {x1 + o.ox, y1 + o.oy};
  b.p[1] = {x1 - o.ox, y1 - o.oy};
  b.p[2] = {x2 + o.ox, y2 + o.oy};
  b.p[3] = {x2 - o.ox, y2 - o.oy};
  return b;
}

// The logical rows the span table can show: the window's rows that fall
// on device rows 0..399.
struct Rows {
  int32_t lo, hi;
};

Rows visibleRows() {
  const int32_t zoom = state.zoom;
  Rows r = {state.clipYMin, state.clipYMax};
  if (state.originY < 0) r.lo = max32(r.lo, state.clipYMin + (-state.originY) * zoom);
  r.hi = min32(r.hi, state.clipYMin + (MAX_Y - state.originY + 1) * zoom - 1);
  return r;
}

// The box of the four corners, widened by `margin` (the round ends).
struct Box {
  int32_t xMin, yMin, xMax, yMax;
};

Box boxOf(const Body& b, int32_t margin) {
  Box box = {b.p[0].x, b.p[0].y, b.p[0].x, b.p[0].y};
  for (const Point& p : b.p) {
    box.xMin = min32(box.xMin, p.x);
    box.xMax = max32(box.xMax, p.x);
    box.yMin = min32(box.yMin, p.y);
    box.yMax = max32(box.yMax, p.y);
  }
  return {box.xMin - margin, box.yMin - margin, box.xMax + margin, box.yMax + margin};
}

// The box misses the window or the rows the table covers.
bool missesWindow(const Box& box) {
  return box.xMin > state.clipXMax || box.xMax < state.clipXMin || box.yMin > visibleRows().hi ||
         box.yMax < state.clipYMin;
}

void recordBody(const SpanTable& table, const Body& b) {
  const SpanPoint p1 = {b.p[0].x, b.p[0].y}, p2 = {b.p[1].x, b.p[1].y};
  const SpanPoint p3 = {b.p[2].x, b.p[2].y}, p4 = {b.p[3].x, b.p[3].y};
  RecordSpanEdge(table, p1, p3);
  RecordSpanEdge(table, p1, p2);
  RecordSpanEdge(table, p2, p4);
  RecordSpanEdge(table, p3, p4);
}

void fillBox(const Body& b) {
  FillRect(saturate16(min32(b.p[0].x, b.p[3].x)), saturate16(min32(b.p[0].y, b.p[3].y)),
           saturate16(max32(b.p[0].x, b.p[3].x)), saturate16(max32(b.p[0].y, b.p[3].y)));
}

// 45 degrees: rounds of four lines from the outer pair inward, then the
// centre line. The lines of round t lie about o - t from the centre line,
// so only the rounds within the window's distances from it are drawn.
void fillDiagonal(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Body& b) {
  const int32_t ox = b.p[0].x - x1, oy = b.p[0].y - y1;
  const int32_t sx = -sign32(ox), sy = -sign32(oy);
  const int32_t o = abs32(ox);
  midpoint::Range rounds = {0, o == 0 ? 0 : o - 1};
  if (o != 0) {
    // Twice the distance from the centre line, along (-sx, -sy), of each
    // window corner: the line of round t lies at 2 (o - t) or one less.
    int32_t lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i) {
      const int32_t cx = (i & 1) ? state.clipXMax : state.clipXMin;
      const int32_t cy = (i & 2) ? state.clipYMax : state.clipYMin;
      const int32_t f = -(cx - x1) * sx - (cy - y1) * sy;
      lo = i == 0 ? f : min32(lo, f);
      hi = i == 0 ? f : max32(hi, f);
    }
    const midpoint::Range d = midpoint::absolute(lo, hi);
    rounds = midpoint::intersect(rounds, {o - (d.hi / 2 + 1), o - d.lo / 2});
  }
  for (int32_t t = rounds.lo; t <= rounds.hi; ++t) {
    const int32_t a = ox + t * sx, c = oy + t * sy;
    DrawLine32(x1 - a, y1 - c - sy, x2 - a - sx, y2 - c);
    DrawLine32(x1 - a, y1 - c, x2 - a, y2 - c);
    DrawLine32(x1 + a + sx, y1 + c, x2 + a, y2 + c + sy);
    DrawLine32(x1 + a, y1 + c, x2 + a, y2 + c);
  }
  DrawLine32(x1, y1, x2, y2);
}

void scanFill(const Body& b, const Box& box) {
  const SpanTable table = ResetSpanTable(box.yMin, box.yMax);
  recordBody(table, b);
  FillSpanRows(table);
}

}  // namespace

void Trace(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t width, uint8_t style) {
  const uint16_t w = width | 1;
  const uint16_t h = w >> 1;
  const bool roundEnds = style == TRACE_ROUND && h >= 2;
  const Body b = bodyOf(x1, y1, x2, y2, w);
  const Box box = boxOf(b, roundEnds ? h : 0);
  if (clipWindowInverted() || ((!b.axis || state.zoom != 1) && missesWindow(box))) {
    // nothing of the trace can show
  } else if (style == TRACE_OUTLINE) {
    DrawLine32(b.p[0].x, b.p[0].y, b.p[1].x, b.p[1].y);
    DrawLine32(b.p[0].x, b.p[0].y, b.p[2].x, b.p[2].y);
    DrawLine32(b.p[3].x, b.p[3].y, b.p[1].x, b.p[1].y);
    DrawLine32(b.p[3].x, b.p[3].y, b.p[2].x, b.p[2].y);
  } else if (state.zoom != 1) {
    const SpanTable table = ResetSpanTable(box.yMin, box.yMax);
    recordBody(table, b);
    if (roundEnds) {
      RecordFilledCircle(table, x2, y2, h);
      RecordFilledCircle(table, x1, y1, h);
    }
    FillSpanRows(table);
  } else {
    if (b.axis)
      fillBox(b);
    else if (b.diagonal)
      fillDiagonal(x1, y1, x2, y2, b);
    else
      scanFill(b, box);
    if (roundEnds) {
      Oval(x2, y2, h, h, true);
      Oval(x1, y1, h, h, true);
    }
  }
  state.curX = static_cast<int16_t>(x2);
  state.curY = static_cast<int16_t>(y2);
}

uint32_t opDrawTrace(const uint16_t* args) {
  Trace(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3), args[4], argByte(args, 5));
  return 0;
}

uint32_t opDrawTraceRel(const uint16_t* args) {
  const int16_t x2 = static_cast<int16_t>(state.curX + argInt(args, 0));
  const int16_t y2 = static_cast<int16_t>(state.curY + argInt(args, 1));
  Trace(state.curX, state.curY, x2, y2, args[2], argByte(args, 3));
  return 0;
}

}  // namespace wy700

// Thick arcs through the SpanTable: the two end edges and the two circles
// are walked into per-row extremes, and every row is then drawn once.
//
// All offsets from the centre are 32-bit, so no centre, radius or end point
// wraps around; the outer radius is held at 32767 and the end vectors are
// halved until their squares fit the square root's range. Walks visit only
// the rows the table keeps and, of the logical rows one device row shows,
// only those that can hold its extremes; a flat end edge gets the first
// and the last of its columns on each device row by one division each
// instead of stepping every column. So the cost follows what lies on the
// screen.
//
// At zoom 1, where every row is a device row, the circles are walked row by
// row with no square root: the column moves by whole steps as an error
// term says (see SpanCircle), which lands on the same nearest root. The
// smaller circle's rows are written first, as they are fresh; the larger
// circle goes last and each of its rows is drawn as soon as it is widened;
// the rows above and below it are drawn from the table after it.
#include "geometry/thick_arc.h"

#include "geometry/arc_math.h"
#include "geometry/pipeline.h"
#include "geometry/shape_bounds.h"
#include "geometry/span_table.h"
#include "geometry/wide_lines.h"
#include "raster/ink.h"
#include "core/slot_args.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

constexpr int32_t LARGEST_RADIUS = 32767;

int32_t lesser(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t greater(int32_t a, int32_t b) { return a > b ? a : b; }
__attribute__((noinline)) int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

// One end direction, made small enough for the square root. Only the
// direction counts, so halving both components keeps it (near enough).
struct Direction {
  int16_t dx, dy;
  uint16_t length;
};

Direction direction(int32_t dx, int32_t dy) {
  for (;;) {
    if (magnitude(dx) <= INT16_MAX && magnitude(dy) <= INT16_MAX) {
      const uint32_t s = static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dy * dy);
      if (s < ARC_SQRT_LIMIT)
        return {static_cast<int16_t>(dx), static_cast<int16_t>(dy), ArcSqrt(s)};
    }
    dx >>= 1;
    dy >>= 1;
  }
}

// A flat edge (x-major) from its left end: column offset c lies on row
// offset trunc((c * dy + D/2) / D), D = x2 - x1 > |dy|. Its rows move by
// at most one a column and only one way, so the columns of k or more rows
// along the edge start at one column: 0 for k = 0, else ceil((k * D - D/2)
// / |dy|) running down (the half rounds up) and ceil((k * D + D/2) / |dy|)
// running up (toward zero), D + 1 once that is past the last column.
int32_t flatColumn(int32_t k, int32_t dy, int32_t d) {
  const int32_t n = magnitude(dy), h = d >> 1;
  if (k <= 0) return 0;
  if (n == 0) return d + 1;
  return lesser((k * d + (dy < 0 ? h : -h) + n - 1) / n, d + 1);
}

// An end edge, from its inner [0] to its outer [1] end (offsets from the
// centre).
struct Edge {
  int32_t x[2], y[2];
};

// The rows of one circle that the table keeps, as offsets from the centre.
struct CircleRows {
  int32_t rho, from, to;
  int32_t count() const { return from <= to ? to - from + 1 : 0; }
};

// The walks of one arc: its centre, side and the rows and columns that can
// reach the table.
//
// The table keeps only the extremes of each device row. Along a steep edge
// the column is monotone in the row, and along a circle from its top down
// to the centre's row and from there to its bottom, so of the logical rows
// that share a device row only the first, the last and the centre's row
// can hold an extreme: at zoom z a walk records those and skips the rest.
// At zoom 1 every row is its own device row.
struct ArcWalk {
  SpanTable table;
  int32_t xc, yc;
  bool left;
  bool direct;           // zoom 1 and every column within 16 bits: rows stepped by the platform
  int32_t rowLo, rowHi;  // offsets from yc of the rows the table keeps
  int32_t colLo, colHi;  // offsets from xc of the columns just outside the window
  int32_t zoom;
  int32_t blockStart;    // offset from yc of a logical row that starts a device row
  Edge edge[2];
  CircleRows circle[2];
  int16_t* probe;        // when set, the walks widen this max instead of the table

  uint16_t rowOffset(int32_t row) const { return static_cast<uint16_t>(table.offset + (row << 2)); }
  // Draws table rows first..last (none when first > last) as the table
  // has them.
  __attribute__((noinline)) void fillRows(int32_t first, int32_t last) const {
    if (first > last) return;  // with both circles beyond the table, first lies far past last
    SpanTable part = table;
    part.offset = rowOffset(first);
    part.firstRow = static_cast<int16_t>(part.firstRow + first);
    part.rows = static_cast<int16_t>(last - first + 1);
    FillSpanRows(part);
  }
  // The table row of row offset y at zoom 1.
  int32_t index(int32_t y) const { return yc + y + table.rowOfY; }

  void record(int32_t x, int32_t y) const {
    const int32_t row = SpanRowOf(table, yc + y);
    // Held to 16 bits here in line: every point of a walk comes through.
    const int32_t sum = xc + x;
    const int16_t column = sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : static_cast<int16_t>(sum);
    if (row < 0) return;
    if (!probe)
      platform::spanWiden(table.segment, rowOffset(row), column);
    else if (column > *probe)
      *probe = column;
  }

  // The same for a column that may lie beyond the window: held just
  // outside it, which draws the same row.
  __attribute__((noinline)) void recordHeld(int32_t x, int32_t y) const { record(lesser(greater(x, colLo), colHi), y); }

  // The first and the last row offset of the device row that holds row
  // offset y.
  int32_t blockFirst(int32_t y) const { return zoom == 1 ? y : y - (y - blockStart) % zoom; }
  __attribute__((noinline)) int32_t blockEnd(int32_t y) const { return blockFirst(y) + zoom - 1; }

  // The circle of radius rho at row offset y, on the arc's side.
  int32_t arcX(int32_t rho, int32_t y) const {
    const int32_t s = rho * rho - y * y;
    const int32_t x = ArcSqrt(s > 0 ? static_cast<uint32_t>(s) : 0);
    return left ? -x : x;
  }

  // One point of the circle on each of its rows, a device row at a time:
  // the first, the centre's row when the device row holds it, and the last.
  void walkArcRows(const CircleRows& c) const {
    for (int32_t first = c.from; first <= c.to;) {
      const int32_t last = lesser(blockEnd(first), c.to);
      for (int32_t y = first;; y = first < 0 && last > 0 && y != 0 ? 0 : last) {
        record(arcX(c.rho, y), y);
        if (y == last) break;
      }
      first = last + 1;
    }
  }

  void walkRadialEdge(const Edge& edge) const;
  platform::SpanCircle circleWalk(const CircleRows& c) const;
  SpanFillEnd fillAtZoomOne();
  int16_t rightEnd(int16_t x, int16_t y);
};

void ArcWalk::walkRadialEdge(const Edge& edge) const {
  // A flat edge is walked by columns from its left end, a steep one by
  // rows from its top end.
  const bool flat = magnitude(edge.x[1] - edge.x[0]) > magnitude(edge.y[1] - edge.y[0]);
  const int32_t* const along = flat ? edge.x : edge.y;
  const bool swap = along[1] < along[0];
  const int32_t x1 = edge.x[swap], y1 = edge.y[swap], x2 = edge.x[!swap], y2 = edge.y[!swap];
  const int32_t dx = x2 - x1, dy = y2 - y1;
  const int32_t from = greater(lesser(y1, y2), rowLo), to = lesser(greater(y1, y2), rowHi);
  const int32_t d = flat ? dx : dy > 0 ? dy : 1, h = d >> 1;
  if (!flat && direct && from <= to) {
    // Row y's column is x1 + (k * dx + d / 2) / d toward zero, k = y - y1:
    // x1 plus or minus m / d toward zero with m = k * |dx| +- d / 2, where m
    // never falls to -d, so the quotient is 0 while m < 0 and m's floor
    // quotient after. The platform's pixel walk steps it: its error term
    // m - q * d - d + 1 passes 0 where the column moves (|dx| <= d).
    const int32_t step = dx < 0 ? -1 : 1, a = dx * step, m = (from - y1) * a + step * h;
    const int32_t q = m > 0 ? m / d : 0;
    platform::spanWalkPixels(table.segment, {rowOffset(index(from)), 4, static_cast<uint16_t>(to - from + 1),
                                             static_cast<int16_t>(xc + x1 + step * q), static_cast<int16_t>(step),
                                             m - q * d - d + 1, a, d});
    return;
  }
  // Each device row the edge reaches gets the edge's columns on its first
  // and its last row: the column is monotone in the row.
  for (int32_t first = from; first <= to;) {
    const int32_t last = lesser(blockEnd(first), to);
    if (flat) {
      const int32_t k = dy >= 0 ? first - y1 : y1 - last;
      const int32_t a = flatColumn(k, dy, d), b = flatColumn(k + last - first + 1, dy, d) - 1;
      // Running up the edge may leave its top row without a column.
      if (a <= b) {
        recordHeld(x1 + a, first);
        recordHeld(x1 + b, first);
      }
    } else {
      for (int32_t y = first;; y = last) {
        record(x1 + ((y - y1) * dx + h) / d, y);
        if (y == last) break;
      }
    }
    first = last + 1;
  }
}

// Circle c walked from its first row (see SpanCircle): the one root there.
platform::SpanCircle ArcWalk::circleWalk(const CircleRows& c) const {
  const uint32_t s = static_cast<uint32_t>(c.rho * c.rho - c.from * c.from);
  const int32_t a = ArcSqrt(s);
  return {rowOffset(index(c.from)), static_cast<uint16_t>(c.count()), static_cast<int16_t>(left ? xc - a : xc + a),
          static_cast<int32_t>(s - static_cast<uint32_t>(a * a) + a), 2 * c.from + 1, 2 * a};
}

// A zoom-1 arc whose columns all fit 16 bits (no column is held): both
// circles row by row with no root, each row of the larger one drawn as
// soon as its last point is in.
__attribute__((noinline)) SpanFillEnd ArcWalk::fillAtZoomOne() {
  const bool innerFirst = circle[1].count() > circle[0].count();
  const CircleRows& fresh = circle[!innerFirst];  // the smaller is written first
  const CircleRows& last = circle[innerFirst];
  if (fresh.count() > 0) platform::spanCircleRows(table.segment, circleWalk(fresh), left);
  for (const Edge& e : edge) walkRadialEdge(e);

  // Logical columns lo..hi land on the device at x + bias (none when lo >
  // hi: the walks still record).
  const int32_t bias = static_cast<int32_t>(state.originX) - state.clipXMin;
  const int32_t shownFrom = greater(state.clipXMin, -bias), shownTo = lesser(state.clipXMax, MAX_X - bias);
  const int16_t lo = static_cast<int16_t>(shownFrom <= shownTo ? shownFrom : INT16_MAX);
  const int16_t hi = static_cast<int16_t>(shownFrom <= shownTo ? shownTo : INT16_MIN);
  // The table rows anything records: the edges join the circles' ends, so
  // the rows from the first circle row to the last.
  const int32_t centre = yc + table.rowOfY;
  const int32_t used = centre + lesser(circle[0].from, circle[1].from);
  const int32_t usedLast = centre + greater(circle[0].to, circle[1].to);
  int32_t from = usedLast + 1, to = usedLast;
  if (last.count() > 0) {
    from = centre + last.from;
    to = centre + last.to;
    const platform::SpanCircle walk = circleWalk(last);
    const platform::SpanFill rows = {static_cast<uint16_t>((table.firstRow + from) * ROW_BYTES), lo, hi,
                                     static_cast<int16_t>(bias)};
    withRasterInk([&](auto ink) { platform::spanCircleFill(decltype(ink)::op, table.segment, walk, rows, left); });
  }
  // The rows above and below the larger circle's hold only what the edges
  // and the smaller circle recorded.
  fillRows(used, from - 1);
  fillRows(to + 1, usedLast);
  // The lowest row that shows is the lowest row drawn.
  for (int32_t i = usedLast; i >= used; --i) {
    const uint32_t words = platform::spanRead(table.segment, rowOffset(i));
    const int16_t min = static_cast<int16_t>(words), max = static_cast<int16_t>(words >> 16);
    if (greater(min, lo) <= lesser(max, hi)) return {true, max, static_cast<int16_t>(i - table.rowOfY)};
  }
  return {false, 0, 0};
}

// The greatest column of the row a fill drew last, logical row y: its
// recorded max x, or further right where a flat edge ran past the window
// on that row (the walk kept such columns just outside it). The edges are
// walked again over that row alone, with no column held, into a probe.
__attribute__((noinline)) int16_t ArcWalk::rightEnd(int16_t x, int16_t y) {
  if (x != saturate16(colHi + xc)) return x;
  const int32_t first = blockFirst(y - yc);
  rowLo = greater(first, rowLo);
  rowHi = lesser(first + zoom - 1, rowHi);
  colLo = INT32_MIN;
  colHi = INT32_MAX;
  direct = false;
  probe = &x;
  for (const Edge& e : edge) walkRadialEdge(e);
  return x;
}

// The side of the arc from the x offsets a, p and the y offsets b, q of the
// two ends: right 0, left 1, opposite sides -1.
int sideOf(int32_t a, int32_t b, int32_t p, int32_t q) {
  if (a > 0) return p >= 0 ? 0 : -1;
  if (a < 0) return p <= 0 ? 1 : -1;
  if (p != 0) return p > 0 ? 0 : 1;
  return b > q ? 1 : 0;
}

}  // namespace

void DrawArc(int16_t xc, int16_t yc, int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t r,
             int16_t width) {
  const int16_t w = static_cast<int16_t>(width | 1);
  if (r <= 0 || clipWindowInverted()) return;
  const int32_t outer = lesser(static_cast<int32_t>(r) + w - 1, LARGEST_RADIUS);
  if (outer <= 0) return;
  // Every point lies within the larger radius (a negative width makes the
  // outer one the smaller).
  const int32_t reach = greater(outer, r);
  if (BoxMissesWindow(xc, yc, reach, reach)) return;
  const int32_t a = static_cast<int32_t>(xs) - xc, b = static_cast<int32_t>(ys) - yc;
  const int32_t p = static_cast<int32_t>(xe) - xc, q = static_cast<int32_t>(ye) - yc;
  const int side = sideOf(a, b, p, q);
  if (side < 0) return;

  ArcWalk walk;
  walk.table = ResetSpanTable(yc - reach, yc + reach);  // only the arc's rows
  SpanTable& t = walk.table;
  if (t.rows <= 0) return;
  walk.xc = xc;
  walk.yc = yc;
  walk.left = side == 1;
  walk.probe = nullptr;
  // Logical rows of the table's device rows, as offsets from the centre.
  const int32_t z = state.zoom;
  const int32_t firstLogical = state.clipYMin + (t.firstRow - state.originY) * z;
  const int32_t lastLogical = lesser(state.clipYMax, firstLogical + t.rows * z - 1);
  walk.rowLo = greater(firstLogical - yc, -reach);
  walk.rowHi = lesser(lastLogical - yc, reach);
  walk.zoom = z;
  walk.blockStart = firstLogical - yc;
  walk.colLo = state.clipXMin - 1 - walk.xc;
  walk.colHi = state.clipXMax + 1 - walk.xc;
  walk.direct = t.direct && fits16(walk.left ? xc - reach : xc + reach);
  if (walk.rowLo > walk.rowHi) return;

  const Direction ends[2] = {direction(a, b), direction(p, q)};
  // Only the row offsets are scaled; each column comes from its circle.
  // A circle's rows run between its two end rows, cut to the table's (none
  // when both lie beyond the same side of it).
  for (int i = 0; i < 2; ++i) {
    CircleRows& c = walk.circle[i];
    c.rho = i ? outer : r;
    c.from = walk.rowHi + 1;
    c.to = walk.rowLo - 1;
    for (int j = 0; j < 2; ++j) {
      const int32_t y = ScaleRound(ends[j].dy, static_cast<uint16_t>(c.rho), ends[j].length);
      walk.edge[j].x[i] = walk.arcX(c.rho, y);
      walk.edge[j].y[i] = y;
      c.from = lesser(c.from, greater(y, walk.rowLo));
      c.to = greater(c.to, lesser(y, walk.rowHi));
    }
  }
  SpanFillEnd drawn;
  if (walk.direct) {
    drawn = walk.fillAtZoomOne();
  } else {
    for (const Edge& e : walk.edge) walk.walkRadialEdge(e);
    for (const CircleRows& c : walk.circle) walk.walkArcRows(c);
    drawn = FillSpanRows(t);
  }
  if (drawn.drawn) {
    state.curX = walk.rightEnd(drawn.x, drawn.y);
    state.curY = drawn.y;
  }
}

uint32_t opDrawArc(const uint16_t* args) {
  DrawArc(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3), argInt(args, 4),
          argInt(args, 5), argInt(args, 6), argInt(args, 7));
  return 0;
}

}  // namespace wy700

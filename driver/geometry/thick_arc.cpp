// Thick arcs through the SpanTable: the two end edges and the two circles
// are walked into per-row extremes, and every row is then drawn once.
//
// All offsets from the centre are 32-bit, so no centre, radius or end point
// wraps around; the outer radius is held at 32767 and the end vectors are
// halved until their squares fit the square root's range. Walks visit only
// the rows the table keeps and, of the logical rows one device row shows,
// only those that can hold its extremes; a flat end edge finds where it
// leaves each device row by search instead of stepping every column. So
// the cost follows what lies on the screen.
#include "geometry/thick_arc.h"

#include "geometry/arc_math.h"
#include "geometry/pipeline.h"
#include "geometry/span_table.h"
#include "core/slot_args.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

constexpr int32_t LARGEST_RADIUS = 32767;

int32_t lesser(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t greater(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

int16_t saturate16(int32_t v) {
  return v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : static_cast<int16_t>(v);
}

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
  int32_t rowLo, rowHi;  // offsets from yc of the rows the table keeps
  int32_t colLo, colHi;  // offsets from xc of the columns just outside the window
  int32_t zoom;
  int32_t blockStart;    // offset from yc of a logical row that starts a device row

  void record(int32_t x, int32_t y) const {
    const int32_t row = SpanRowOf(table, yc + y);
    if (row < 0) return;
    const int16_t column = saturate16(xc + x);
    WidenSpanRow(table, row, column, column);
  }

  // The first and the last row offset of the device row that holds row
  // offset y.
  int32_t blockFirst(int32_t y) const { return y - (y - blockStart) % zoom; }
  int32_t blockEnd(int32_t y) const { return blockFirst(y) + zoom - 1; }

  // The rows from y1 to y2 (either order) that the table keeps, a device
  // row at a time: f(first, last) for each.
  template <class F>
  void forEachBlock(int32_t y1, int32_t y2, F f) const {
    const int32_t to = lesser(greater(y1, y2), rowHi);
    for (int32_t y = greater(lesser(y1, y2), rowLo); y <= to;) {
      const int32_t last = lesser(blockEnd(y), to);
      f(y, last);
      y = last + 1;
    }
  }

  // The circle of radius rho at row offset y, on the arc's side.
  int32_t arcX(int32_t rho, int32_t y) const {
    const int32_t s = rho * rho - y * y;
    const int32_t x = ArcSqrt(s > 0 ? static_cast<uint32_t>(s) : 0);
    return left ? -x : x;
  }

  // One point of the circle on each row from y1 to y2.
  void walkArcRows(int32_t rho, int32_t y1, int32_t y2) const {
    forEachBlock(y1, y2, [&](int32_t first, int32_t last) {
      record(arcX(rho, first), first);
      if (last != first) record(arcX(rho, last), last);
      if (first < 0 && last > 0) record(arcX(rho, 0), 0);
    });
  }

  void walkRadialEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
};

// A flat edge (x-major): the row of column x is y1 + (dx * dy + D/2) / D,
// truncated toward zero, with dx = x - x1 and D = x2 - x1 > 0. It moves by
// at most one row per column and only one way.
struct FlatEdge {
  int32_t x1, y1, dy, d;
  int32_t rowAt(int32_t x) const { return y1 + ((x - x1) * dy + (d >> 1)) / d; }
  // Whether the edge at column x has passed row `row`: lies below it when
  // it runs down, above it when it runs up; `inclusive` counts the row.
  bool past(int32_t x, int32_t row, bool inclusive) const {
    const int32_t y = rowAt(x);
    if (dy >= 0) return inclusive ? y >= row : y > row;
    return inclusive ? y <= row : y < row;
  }
  // The first column of from..to at which the edge has passed `row`;
  // to + 1 when it never does.
  int32_t firstPast(int32_t from, int32_t to, int32_t row, bool inclusive) const {
    int32_t lo = from, hi = to + 1;
    while (lo < hi) {
      const int32_t mid = lo + ((hi - lo) >> 1);
      if (past(mid, row, inclusive))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
  // The same from a column x that has not passed `row`, searching outward
  // in doubling steps first: the cost grows with the distance found, not
  // with the length of the edge.
  int32_t nextPast(int32_t x, int32_t to, int32_t row) const {
    int32_t lo = x, hi = x;
    for (int32_t step = 1;; step <<= 1) {
      hi = lo + step;
      if (hi > to) {
        hi = to + 1;
        break;
      }
      if (past(hi, row, false)) break;
      lo = hi;
    }
    return firstPast(lo + 1, hi - 1, row, false);
  }
};

void ArcWalk::walkRadialEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  if (magnitude(x2 - x1) > magnitude(y2 - y1)) {
    if (x2 < x1) {
      const int32_t x = x1, y = y1;
      x1 = x2, y1 = y2, x2 = x, y2 = y;
    }
    const FlatEdge e = {x1, y1, y2 - y1, x2 - x1};
    // Columns whose row the table keeps: from the first one on the near
    // row to the last one before the far row is passed.
    const int32_t nearRow = e.dy >= 0 ? rowLo : rowHi, farRow = e.dy >= 0 ? rowHi : rowLo;
    const int32_t first = e.firstPast(x1, x2, nearRow, true);
    const int32_t last = e.firstPast(x1, x2, farRow, false) - 1;
    // The columns on one device row run from the first to the last before
    // the edge leaves that row's logical rows; only those two can be its
    // extremes. A column beyond the window is held just outside it, which
    // draws the same row.
    for (int32_t x = first; x <= last;) {
      const int32_t row = e.rowAt(x);
      const int32_t next = e.nextPast(x, last, e.dy >= 0 ? blockEnd(row) : blockFirst(row));
      record(lesser(greater(x, colLo), colHi), row);
      if (next - 1 != x) record(lesser(greater(next - 1, colLo), colHi), e.rowAt(next - 1));
      x = next;
    }
    return;
  }
  if (y2 < y1) {
    const int32_t x = x1, y = y1;
    x1 = x2, y1 = y2, x2 = x, y2 = y;
  }
  const int32_t d = y2 > y1 ? y2 - y1 : 1;
  const int32_t dx = x2 - x1;
  const auto columnAt = [&](int32_t y) { return x1 + ((y - y1) * dx + (d >> 1)) / d; };
  forEachBlock(y1, y2, [&](int32_t first, int32_t last) {
    record(columnAt(first), first);
    if (last != first) record(columnAt(last), last);
  });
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
  if (xc - reach > state.clipXMax || xc + reach < state.clipXMin || yc - reach > state.clipYMax ||
      yc + reach < state.clipYMin)
    return;
  const int32_t a = static_cast<int32_t>(xs) - xc, b = static_cast<int32_t>(ys) - yc;
  const int32_t p = static_cast<int32_t>(xe) - xc, q = static_cast<int32_t>(ye) - yc;
  const int side = sideOf(a, b, p, q);
  if (side < 0) return;

  ArcWalk walk;
  walk.table = ResetSpanTable(yc - reach, yc + reach);  // only the arc's rows
  if (walk.table.rows <= 0) return;
  walk.xc = xc;
  walk.yc = yc;
  walk.left = side == 1;
  // Logical rows of the table's device rows, as offsets from the centre.
  const int32_t z = state.zoom;
  const int32_t firstLogical = state.clipYMin + (walk.table.firstRow - state.originY) * z;
  const int32_t lastLogical =
      lesser(state.clipYMax, state.clipYMin + (walk.table.firstRow + walk.table.rows - state.originY) * z - 1);
  walk.rowLo = greater(firstLogical - yc, -reach);
  walk.rowHi = lesser(lastLogical - yc, reach);
  walk.zoom = z;
  walk.blockStart = firstLogical - yc;
  walk.colLo = state.clipXMin - 1 - walk.xc;
  walk.colHi = state.clipXMax + 1 - walk.xc;

  const Direction start = direction(a, b), end = direction(p, q);
  const uint16_t inner = static_cast<uint16_t>(r), outerR = static_cast<uint16_t>(outer);
  const int32_t yIS = ScaleRound(start.dy, inner, start.length);
  const int32_t yIE = ScaleRound(end.dy, inner, end.length);
  const int32_t yOS = ScaleRound(start.dy, outerR, start.length);
  const int32_t yOE = ScaleRound(end.dy, outerR, end.length);
  // Only the row offsets are scaled; each column comes from its circle.
  if (walk.rowLo <= walk.rowHi) {
    walk.walkRadialEdge(walk.arcX(r, yIS), yIS, walk.arcX(outer, yOS), yOS);
    walk.walkRadialEdge(walk.arcX(r, yIE), yIE, walk.arcX(outer, yOE), yOE);
    walk.walkArcRows(r, yIS, yIE);
    walk.walkArcRows(outer, yOS, yOE);
  }
  const SpanFillEnd drawn = FillSpanRows(walk.table);
  if (drawn.drawn) {
    state.curX = drawn.x;
    state.curY = drawn.y;
  }
}

uint32_t opDrawArc(const uint16_t* args) {
  DrawArc(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3), argInt(args, 4),
          argInt(args, 5), argInt(args, 6), argInt(args, 7));
  return 0;
}

}  // namespace wy700

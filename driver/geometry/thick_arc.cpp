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
//
// At zoom 1, where every row is a device row, the circles are walked row by
// row with no square root: the column moves by whole steps as an error
// term says (see SpanCircle), which lands on the same nearest root. The
// smaller circle's rows are written first, as they are fresh; the larger
// circle goes last and each of its rows is drawn as soon as it is widened.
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
  bool direct;           // zoom 1 and every column within 16 bits: rows stepped by the platform

  // The flat end edges walked, with the columns the walk kept: the
  // current position needs their columns beyond the window again.
  FlatEdge flat[2];
  int32_t flatFirst[2], flatLast[2];
  int flats;

  uint16_t rowOffset(int32_t row) const { return static_cast<uint16_t>(table.offset + (row << 2)); }

  void record(int32_t x, int32_t y) const {
    const int32_t row = SpanRowOf(table, yc + y);
    if (row >= 0) platform::spanWiden(table.segment, rowOffset(row), saturate16(xc + x));
  }

  // The first and the last row offset of the device row that holds row
  // offset y.
  int32_t blockFirst(int32_t y) const { return zoom == 1 ? y : y - (y - blockStart) % zoom; }
  int32_t blockEnd(int32_t y) const { return blockFirst(y) + zoom - 1; }

  // The rows from y1 to y2 (either order) that the table keeps, a device
  // row at a time: f(first, last) for each.
  template <class F>
  void forEachBlock(int32_t y1, int32_t y2, F f) const {
    const int32_t to = lesser(greater(y1, y2), rowHi);
    for (int32_t y = greater(lesser(y1, y2), rowLo); y <= to;) {
      const int32_t last = zoom == 1 ? y : lesser(blockEnd(y), to);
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

  void walkRadialEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  int16_t rightEnd(int16_t x, int16_t y) const;
};

void ArcWalk::walkRadialEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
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
    flat[flats] = e;
    flatFirst[flats] = first;
    flatLast[flats++] = last;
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
  if (direct) {
    // Row y's column is x1 + n / d (toward zero), n = (y - y1) * dx + d / 2.
    // n falls below 0 at most once (when dx < 0); on each side of that the
    // column is a floor quotient, which the platform's walk steps.
    const int32_t h = d >> 1;
    for (int32_t y = greater(y1, rowLo), to = lesser(y2, rowHi); y <= to;) {
      const int32_t n = (y - y1) * dx + h;
      const int32_t end = n >= 0 && dx < 0 ? lesser(to, y1 + h / -dx) : to;
      const int32_t m = n >= 0 ? n : n + d - 1;  // floor(m / d) is n / d toward zero
      int32_t q = m / d, rest = m % d;
      if (rest < 0) rest += d, --q;
      platform::spanEdgeRows(table.segment, {rowOffset(yc + y + table.rowOfY), static_cast<uint16_t>(end - y + 1),
                                             static_cast<int16_t>(xc + x1 + q), rest, dx, d});
      y = end + 1;
    }
    return;
  }
  const auto columnAt = [&](int32_t y) { return x1 + ((y - y1) * dx + (d >> 1)) / d; };
  forEachBlock(y1, y2, [&](int32_t first, int32_t last) {
    record(columnAt(first), first);
    if (last != first) record(columnAt(last), last);
  });
}

// The greatest column of the row a fill drew last, logical row y: its
// recorded max x, or further right where a flat edge ran past the window
// on that row (the walk kept such columns just outside it).
int16_t ArcWalk::rightEnd(int16_t x, int16_t y) const {
  if (x != saturate16(colHi + xc)) return x;
  const int32_t f = greater(blockFirst(y - yc), rowLo), l = lesser(blockEnd(y - yc), rowHi);
  for (int i = 0; i < flats; ++i) {
    const FlatEdge& e = flat[i];
    // The last column whose row is on or before the row's far side.
    const int32_t c = e.firstPast(flatFirst[i], flatLast[i], e.dy >= 0 ? l : f, false) - 1;
    if (c < flatFirst[i]) continue;
    const int32_t row = e.rowAt(c);
    if (row < f || row > l) continue;
    const int16_t end = saturate16(xc + c);
    if (end > x) x = end;
  }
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

// The table over the device rows of logical rows yFrom..yTo, not yet
// cleared: the rows ResetSpanTable(yFrom, yTo) would reset.
SpanTable arcTable(int32_t yFrom, int32_t yTo) {
  SpanTable t = {state.workBuffer.segment, state.workBuffer.offset, 0, 0, 0, state.zoom == 1};
  if (t.segment == 0 || state.originY > MAX_Y) return t;
  if (yFrom > state.clipYMax || yTo < state.clipYMin) return t;
  const int16_t top = yFrom > state.clipYMin ? static_cast<int16_t>(yFrom) : state.clipYMin;
  const int16_t bottom = yTo < state.clipYMax ? static_cast<int16_t>(yTo) : state.clipYMax;
  const int16_t firstRow = deviceY(top), lastRow = deviceY(bottom);
  t.firstRow = static_cast<int16_t>(firstRow > 0 ? firstRow : 0);
  const int16_t last = lastRow < MAX_Y ? lastRow : MAX_Y;
  if (last < t.firstRow) return t;
  t.rows = static_cast<int16_t>(last - t.firstRow + 1);  // at most 400
  t.rowOfY = static_cast<int32_t>(state.originY) - state.clipYMin - t.firstRow;
  return t;
}

// The rows of one circle that the table keeps, as offsets from the centre.
struct CircleRows {
  int32_t rho, from, to;
  int32_t count() const { return from <= to ? to - from + 1 : 0; }
};

// A zoom-1 arc whose columns all fit 16 bits (no column is held): both
// circles row by row with no root, each row drawn as soon as its last
// point is in.
SpanFillEnd fillAtZoomOne(ArcWalk& walk, const CircleRows (&circles)[2], const int32_t (&edges)[2][4]) {
  const SpanTable& t = walk.table;
  const bool first = circles[1].count() > circles[0].count();
  const CircleRows& fresh = circles[first ? 0 : 1];  // the smaller is written first
  const CircleRows& last = circles[first ? 1 : 0];
  const auto index = [&](int32_t y) { return walk.yc + y + t.rowOfY; };
  const auto walkOf = [&](const CircleRows& c) {
    const uint32_t s = static_cast<uint32_t>(c.rho * c.rho - c.from * c.from);
    const int32_t a = ArcSqrt(s);
    return platform::SpanCircle{walk.rowOffset(index(c.from)), static_cast<uint16_t>(c.count()),
                                saturate16(walk.left ? walk.xc - a : walk.xc + a),
                                static_cast<int32_t>(s - static_cast<uint32_t>(a * a) + a), 2 * c.from + 1, 2 * a};
  };
  if (fresh.count() > 0) {
    platform::spanClearRows(t.segment, t.offset, static_cast<uint16_t>(index(fresh.from)));
    const int32_t after = index(fresh.to) + 1;
    platform::spanClearRows(t.segment, walk.rowOffset(after), static_cast<uint16_t>(t.rows - after));
    platform::spanCircleRows(t.segment, walkOf(fresh), walk.left);
  } else {
    platform::spanClearRows(t.segment, t.offset, static_cast<uint16_t>(t.rows));
  }
  walk.direct = true;
  // The rows anything records: those of the circles and the edges.
  int32_t used = t.rows, usedLast = -1;
  const auto use = [&](int32_t y1, int32_t y2) {
    const int32_t from = index(greater(lesser(y1, y2), walk.rowLo)), to = index(lesser(greater(y1, y2), walk.rowHi));
    if (from > to) return;
    used = lesser(used, from);
    usedLast = greater(usedLast, to);
  };
  for (const auto& e : edges) {
    walk.walkRadialEdge(e[0], e[1], e[2], e[3]);
    use(e[1], e[3]);
  }
  for (const CircleRows& c : circles) use(c.from, c.to);

  // The rows beyond the last circle's are drawn as the table has them.
  const int32_t from = last.count() > 0 ? index(last.from) : usedLast + 1;
  const int32_t to = last.count() > 0 ? index(last.to) : usedLast;
  SpanTable part = t;
  part.offset = walk.rowOffset(used);
  part.firstRow = static_cast<int16_t>(t.firstRow + used);
  part.rows = static_cast<int16_t>(from - used);
  FillSpanRows(part);
  part.offset = walk.rowOffset(to + 1);
  part.firstRow = static_cast<int16_t>(t.firstRow + to + 1);
  part.rows = static_cast<int16_t>(usedLast - to);
  FillSpanRows(part);

  // Logical columns lo..hi land on the device at x + bias.
  const int32_t bias = static_cast<int32_t>(state.originX) - state.clipXMin;
  const int32_t lo = greater(state.clipXMin, -bias), hi = lesser(state.clipXMax, MAX_X - bias);
  const bool shown = lo <= hi;
  const platform::SpanFill fill = {static_cast<uint16_t>((t.firstRow + from) * ROW_BYTES),
                                   static_cast<int16_t>(shown ? lo : INT16_MAX),
                                   static_cast<int16_t>(shown ? hi : INT16_MIN), static_cast<int16_t>(bias)};
  if (last.count() > 0)
    platform::spanCircleFill(state.rasterMode == RasterMode::Xor ? platform::FbOp::Xor : platform::FbOp::Or,
                             t.segment, walkOf(last), fill, walk.left);

  // The lowest row drawn: the last whose min..max meets lo..hi.
  for (int32_t i = usedLast; shown && i >= used; --i) {
    const int16_t min = static_cast<int16_t>(platform::farRead16(t.segment, walk.rowOffset(i)));
    const int16_t max = static_cast<int16_t>(platform::farRead16(t.segment, static_cast<uint16_t>(walk.rowOffset(i) + 2)));
    if (greater(min, lo) <= lesser(max, hi)) return {true, max, static_cast<int16_t>(i - t.rowOfY)};
  }
  return {false, 0, 0};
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
  walk.table = arcTable(yc - reach, yc + reach);  // only the arc's rows
  if (walk.table.rows <= 0) return;
  walk.xc = xc;
  walk.yc = yc;
  walk.left = side == 1;
  walk.flats = 0;
  walk.direct = false;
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
  const int32_t edges[2][4] = {{walk.arcX(r, yIS), yIS, walk.arcX(outer, yOS), yOS},
                               {walk.arcX(r, yIE), yIE, walk.arcX(outer, yOE), yOE}};
  const auto rowsOf = [&](int32_t rho, int32_t y1, int32_t y2) {
    return CircleRows{rho, greater(lesser(y1, y2), walk.rowLo), lesser(greater(y1, y2), walk.rowHi)};
  };
  const CircleRows circles[2] = {rowsOf(r, yIS, yIE), rowsOf(outer, yOS, yOE)};
  SpanFillEnd drawn;
  if (walk.rowLo > walk.rowHi) {
    platform::spanClearRows(walk.table.segment, walk.table.offset, static_cast<uint16_t>(walk.table.rows));
    return;
  }
  if (walk.table.direct && (walk.left ? xc - reach >= INT16_MIN : xc + reach <= INT16_MAX)) {
    drawn = fillAtZoomOne(walk, circles, edges);
  } else {
    platform::spanClearRows(walk.table.segment, walk.table.offset, static_cast<uint16_t>(walk.table.rows));
    for (const auto& e : edges) walk.walkRadialEdge(e[0], e[1], e[2], e[3]);
    for (const CircleRows& c : circles)
      if (c.count() > 0) walk.walkArcRows(c.rho, c.from, c.to);
    drawn = FillSpanRows(walk.table);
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

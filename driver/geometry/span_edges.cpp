// Edges into the span table, row by row.
//
// The line writer's pixels of an edge have closed forms: a steep edge (at
// least 45 degrees) walked down from its top end has one pixel a row, at
// column offset J(i) = floor((2mi + n - 1) / 2n) on row i; a shallow edge
// walked right from its left end has on row j the run of column offsets
// K(j) .. K(j + 1) - 1, with K(0) = 0, K(n + 1) = m + 1 and otherwise
// K(j) = ceil((2mj - m + 1) / 2n) (m, n: the edge's extents across and
// along). So a walk can start at any row: at zoom 1 the platform walks the
// rows of the table incrementally, and at any other zoom a device row's
// extremes are the edge's pixels on the first and the last logical row it
// shows, as both ends of an edge's run move the same way from row to row.
#include "geometry/span_edges.h"

#include "core/driver_state.h"
#include "geometry/wide_lines.h"
#include "platform/platform.h"

namespace wy700 {

namespace {

int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }

// An edge as the line writer walks it.
struct Edge {
  int32_t ax, ay;  // the first pixel: the left end of a shallow edge, else the top end
  int32_t bx;      // x of the last pixel
  uint32_t m, n;   // extents across and along the walk
  int32_t s;       // shallow: +1 when the walk goes down, -1 up; steep: the x direction
  bool shallow;
};

Edge edgeOf(SpanPoint a, SpanPoint b) {
  const uint32_t m = static_cast<uint32_t>(a.x < b.x ? b.x - a.x : a.x - b.x);
  const uint32_t n = static_cast<uint32_t>(a.y < b.y ? b.y - a.y : a.y - b.y);
  Edge e;
  e.m = m;
  e.n = n;
  e.shallow = m > n;
  const bool swap = e.shallow ? a.x > b.x : a.y > b.y;
  if (swap) {
    const SpanPoint t = a;
    a = b;
    b = t;
  }
  e.ax = a.x;
  e.ay = a.y;
  e.bx = b.x;
  // The sign of the other coordinate's step (+1 for none).
  e.s = (e.shallow ? a.y <= b.y : a.x <= b.x) ? 1 : -1;
  return e;
}

// m·k = q·n + r without overflow (m, k <= 65,535).
struct Split {
  uint32_t q, r;
};
Split split(const Edge& e, uint32_t k) {
  const uint32_t p = e.m * k;
  return {p / e.n, p % e.n};
}

// ceil(u / d) for d > 0.
int32_t ceilDiv(int32_t u, int32_t d) { return u >= 0 ? (u + d - 1) / d : -((-u) / d); }

// Steep edge: the column of row i, and the walk's error term there (as
// SpanPixelWalk keeps it: before the row's step is added). With
// m·i = q·n + r, J(i) is q, or q + 1 when 2r > n.
struct Steep {
  int32_t x, error;
};
inline __attribute__((always_inline)) Steep steepAt(const Edge& e, uint32_t i) {
  if (e.n == 0) return {e.ax, 0};
  const Split p = split(e, i);
  const int32_t up = 2 * p.r > e.n ? 1 : 0;
  const int32_t n = static_cast<int32_t>(e.n);
  return {e.ax + e.s * (static_cast<int32_t>(p.q) + up), 2 * static_cast<int32_t>(p.r) - n - 2 * n * up};
}

// Shallow edge: K(j) for 0 <= j <= n + 1, and for 1 <= j <= n the rest
// K(j)·2n - (2mj - m + 1) that SpanRunWalk carries.
struct Cut {
  int32_t k;
  int32_t rest;
};
Cut shallowCut(const Edge& e, uint32_t j) {
  if (j == 0) return {0, 0};
  if (j > e.n) return {static_cast<int32_t>(e.m) + 1, 0};
  const Split p = split(e, j);
  const int32_t d = 2 * static_cast<int32_t>(e.n);
  const int32_t u = 2 * static_cast<int32_t>(p.r) - static_cast<int32_t>(e.m) + 1;
  const int32_t c = ceilDiv(u, d);
  return {static_cast<int32_t>(p.q) + c, c * d - u};
}

// The rows of the edge, top and bottom.
int32_t topRow(const Edge& e) { return e.shallow && e.s < 0 ? e.ay - static_cast<int32_t>(e.n) : e.ay; }
int32_t bottomRow(const Edge& e) { return e.shallow && e.s < 0 ? e.ay : e.ay + static_cast<int32_t>(e.n); }

// The least and greatest x of the edge's pixels on rows ya..yb (within the
// edge's rows).
struct Extent {
  int32_t lo, hi;
};
__attribute__((noinline)) Extent extentOf(const Edge& e, int32_t ya, int32_t yb) {
  if (!e.shallow) {
    const int32_t x0 = steepAt(e, static_cast<uint32_t>(ya - e.ay)).x;
    const int32_t x1 = steepAt(e, static_cast<uint32_t>(yb - e.ay)).x;
    return {min32(x0, x1), max32(x0, x1)};
  }
  const uint32_t j0 = static_cast<uint32_t>(e.s > 0 ? ya - e.ay : e.ay - yb);
  const uint32_t j1 = static_cast<uint32_t>(e.s > 0 ? yb - e.ay : e.ay - ya);
  return {e.ax + shallowCut(e, j0).k, e.ax + shallowCut(e, j1 + 1).k - 1};
}

// Any zoom: each table row the edge reaches, widened to the edge's pixels
// on the logical rows that row shows.
void recordByRows(const SpanTable& t, const Edge& e, int32_t top, int32_t bottom) {
  const int32_t zoom = state.zoom;
  // The held columns, as HoldNearWindow gives them for the farthest x.
  const int32_t left = HoldNearWindow(INT32_MIN), right = HoldNearWindow(INT32_MAX);
  const int32_t yMin = state.clipYMin;
  // Device row of a logical row in the window: (y - clipYMin) div zoom + originY.
  const int32_t first = max32((top - yMin) / zoom + state.originY - t.firstRow, 0);
  const int32_t last = min32((bottom - yMin) / zoom + state.originY - t.firstRow, t.rows - 1);
  for (int32_t row = first; row <= last; ++row) {
    const int32_t band = yMin + (row + t.firstRow - state.originY) * zoom;
    const int32_t ya = max32(band, top), yb = min32(band + zoom - 1, bottom);
    if (ya > yb) continue;
    const Extent x = extentOf(e, ya, yb);
    WidenSpanRow(t, row, static_cast<int16_t>(max32(left, min32(x.lo, right))),
                 static_cast<int16_t>(max32(left, min32(x.hi, right))));
  }
}

// Row `row` widened to lo..hi, and the twin's row likewise (without a
// twin the same row again). One pass a row: unrolled it costs bytes.
__attribute__((noinline)) void widenTwins(const SpanTable& t, int32_t row, int16_t lo, int16_t hi, SpanTwin twin) {
  const uint16_t off = static_cast<uint16_t>(t.offset + (static_cast<uint16_t>(row) << 2));
  platform::spanWiden(t.segment, off, lo, hi);
  platform::spanWiden(t.segment, static_cast<uint16_t>(off + (twin.dy << 2)), static_cast<int16_t>(lo + twin.dx),
                      static_cast<int16_t>(hi + twin.dx));
}

// Zoom 1, the edge wholly between the held columns: the platform walks
// the rows in a loop. A shallow edge's first and last row, whose runs end
// at its ends and have no step of the walk, are widened on their own from
// the cuts the walk starts and ends on. A twin gets the same runs.
void walkDirect(const SpanTable& t, const Edge& e, int32_t top, int32_t bottom, SpanTwin twin) {
  if (!e.shallow) {
    const Steep at = steepAt(e, static_cast<uint32_t>(top - e.ay));
    const platform::SpanPixelWalk w = {static_cast<uint16_t>(t.offset + ((top + t.rowOfY) << 2)),
                                       4,
                                       static_cast<uint16_t>(bottom - top + 1),
                                       static_cast<int16_t>(at.x),
                                       static_cast<int16_t>(e.s),
                                       at.error,
                                       2 * static_cast<int32_t>(e.m),
                                       2 * static_cast<int32_t>(e.n)};
    platform::spanWalkPixels(t.segment, w);
    return;
  }
  // Rows j0..j1 (j along the walk); the walk's table offset moves by s rows
  // over rows from..to, those of 1..n - 1 among them.
  const int32_t n = static_cast<int32_t>(e.n);
  const int32_t j0 = e.s > 0 ? top - e.ay : e.ay - bottom;
  const int32_t j1 = e.s > 0 ? bottom - e.ay : e.ay - top;
  const int32_t from = j0 > 1 ? j0 : 1, to = j1 < n - 1 ? j1 : n - 1;
  const int32_t row0 = e.ay + t.rowOfY;  // table row of walk row 0
  const Cut c = shallowCut(e, static_cast<uint32_t>(from));
  int16_t cut = static_cast<int16_t>(e.ax + c.k);  // K(from)
  if (j0 == 0) widenTwins(t, row0, static_cast<int16_t>(e.ax), static_cast<int16_t>(cut - 1), twin);
  if (from <= to) {
    const platform::SpanRunWalk w = {static_cast<uint16_t>(t.offset + ((row0 + e.s * from) << 2)),
                                     static_cast<int16_t>(4 * e.s),
                                     static_cast<uint16_t>(to - from + 1),
                                     cut,
                                     static_cast<int16_t>(e.m / e.n),
                                     c.rest,
                                     static_cast<int32_t>(2 * (e.m % e.n)),
                                     2 * n};
    // Without a twin the runs go twice into the same rows.
    cut = platform::spanWalkRunPair(t.segment, w, static_cast<uint16_t>(twin.dy << 2), static_cast<int16_t>(twin.dx));  // K(to + 1)
  }
  if (j1 == n) widenTwins(t, row0 + e.s * n, cut, static_cast<int16_t>(e.bx), twin);
}

}  // namespace

bool RecordSpanEdge(const SpanTable& t, SpanPoint a, SpanPoint b, SpanTwin twin) {
  if (t.rows <= 0) return false;
  const Edge e = edgeOf(a, b);
  if (e.m > 0xFFFF || e.n > 0xFFFF) return false;  // no edge of a shape is this long
  // The logical rows the table keeps.
  const int32_t tableTop = t.direct ? -t.rowOfY : state.clipYMin;
  const int32_t tableBottom = t.direct ? t.rows - 1 - t.rowOfY : state.clipYMax;
  const int32_t top = max32(topRow(e), tableTop), bottom = min32(bottomRow(e), tableBottom);
  if (top > bottom) return false;
  const int32_t xMin = min32(e.ax, e.bx), xMax = max32(e.ax, e.bx);
  if (t.direct && HoldNearWindow(xMin) == xMin && HoldNearWindow(xMax) == xMax) {
    walkDirect(t, e, top, bottom, twin);
    return e.shallow;
  }
  recordByRows(t, e, top, bottom);
  return false;
}

}  // namespace wy700

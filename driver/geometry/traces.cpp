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

// Swaps the ends when `swap` is set, so a walk can always run from a;
// inlined, as a call would add instructions to every edge walked.
inline __attribute__((always_inline)) void orderEnds(bool swap, Point& a, Point& b) {
  if (!swap) return;
  const Point t = a;
  a = b;
  b = t;
}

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

// Records the pixels of one edge, the same pixels the line writer draws
// between its ends, but only those on visible rows and, of x-major edges,
// only the columns near the window: a run of an edge beside the window is
// recorded as its rows alone, at the window's edge.
class EdgeRecorder {
 public:
  explicit EdgeRecorder(const SpanTable& table)
      : table_(table),
        rows_(visibleRows()),
        left_(state.clipXMin - 1),
        right_(state.clipXMax + 1),
        left16_(saturate16(left_)),
        right16_(saturate16(right_)) {}

  void edge(Point a, Point b) {
    const int32_t m = abs32(b.x - a.x), n = abs32(b.y - a.y);
    if (m > 0xFFFF || n > 0xFFFF) return;  // no edge of a trace is this long
    if (m == n)
      diagonal(a, b, n);
    else if (m > n)
      xMajor(a, b, m, n);
    else
      yMajor(a, b, m, n);
  }

 private:
  // floor((2 minor k + major - 1) / (2 major)): the minor step of pixel k.
  static int32_t minorAt(uint32_t k, uint32_t major, uint32_t minor) {
    const uint32_t p = minor * k;
    return static_cast<int32_t>(p / major + (2 * (p % major) + major - 1) / (2 * major));
  }
  // The walk's error term at pixel k, minor step j.
  static int32_t errorAt(uint32_t k, int32_t j, uint32_t major, uint32_t minor) {
    const int32_t diff = static_cast<int32_t>(minor * k - major * static_cast<uint32_t>(j));
    return 2 * diff + 2 * static_cast<int32_t>(minor) - static_cast<int32_t>(major);
  }

  // x is held just outside the window: the same row is drawn, nothing wraps.
  int16_t held(int32_t x) const {
    return x < left_ ? left16_ : x > right_ ? right16_ : static_cast<int16_t>(x);
  }
  // Each walk visits a row once (a shallow edge as one run per row).
  void recordRun(int32_t from, int32_t to, int32_t y) {
    if (y < INT16_MIN || y > INT16_MAX) return;
    const int32_t row = SpanRowOf(table_, y);
    if (row >= 0) WidenSpanRow(table_, row, held(from), held(to));
  }
  void record(int32_t x, int32_t y) { recordRun(x, x, y); }

  // Steps k of a walk from row y along direction s that fall on visible rows.
  midpoint::Range visibleSteps(int32_t y, int32_t s, int32_t last) const {
    midpoint::Range k = s > 0 ? midpoint::Range{rows_.lo - y, rows_.hi - y}
                              : midpoint::Range{y - rows_.hi, y - rows_.lo};
    return midpoint::intersect(k, {0, last});
  }

  void diagonal(Point a, Point b, int32_t n) {
    orderEnds(b.y < a.y, a, b);
    const int32_t step = b.x - a.x == b.y - a.y ? 1 : -1;
    const midpoint::Range k = visibleSteps(a.y, 1, n);
    for (int32_t i = k.lo; i <= k.hi; ++i) record(a.x + step * i, a.y + i);
  }

  // Rows j0..j1 of a walk from row y along s, at column x.
  void rowsAt(int32_t x, int32_t y, int32_t s, int32_t j0, int32_t j1) {
    const midpoint::Range j = midpoint::intersect(visibleSteps(y, s, j1), {j0, j1});
    for (int32_t i = j.lo; i <= j.hi; ++i) record(x, y + s * i);
  }

  void xMajor(Point a, Point b, int32_t m, int32_t n) {
    orderEnds(b.x < a.x, a, b);
    const int32_t s = b.y >= a.y ? 1 : -1;
    const uint32_t um = static_cast<uint32_t>(m), un = static_cast<uint32_t>(n);
    const int32_t kA = max32(0, left_ - a.x);   // first column not left of the window
    const int32_t kB = min32(m, right_ - a.x);  // last column not right of it
    if (kA > m || kB < 0 || kA > kB) {
      rowsAt(a.x < left_ ? left_ : right_, a.y, s, 0, n);
      return;
    }
    if (kA > 0) rowsAt(left_, a.y, s, 0, minorAt(static_cast<uint32_t>(kA - 1), um, un));
    if (kB < m) rowsAt(right_, a.y, s, minorAt(static_cast<uint32_t>(kB + 1), um, un), n);
    // Pixel by pixel, but each row's pixels are recorded as one run.
    int32_t j = minorAt(static_cast<uint32_t>(kA), um, un);
    int32_t e = errorAt(static_cast<uint32_t>(kA), j, um, un);
    int32_t runStart = kA;
    for (int32_t k = kA;; ++k) {
      if (k == kB) {
        recordRun(a.x + runStart, a.x + k, a.y + s * j);
        break;
      }
      if (e > 0) {
        recordRun(a.x + runStart, a.x + k, a.y + s * j);
        runStart = k + 1;
        ++j;
        e += 2 * n - 2 * m;
      } else {
        e += 2 * n;
      }
    }
  }

  void yMajor(Point a, Point b, int32_t m, int32_t n) {
    orderEnds(b.y < a.y, a, b);
    const int32_t s = b.x >= a.x ? 1 : -1;
    const uint32_t um = static_cast<uint32_t>(m), un = static_cast<uint32_t>(n);
    const midpoint::Range k = visibleSteps(a.y, 1, n);
    if (k.empty()) return;
    int32_t j = minorAt(static_cast<uint32_t>(k.lo), un, um);
    int32_t e = errorAt(static_cast<uint32_t>(k.lo), j, un, um);
    for (int32_t i = k.lo;; ++i) {
      record(a.x + s * j, a.y + i);
      if (i == k.hi) break;
      if (e > 0) {
        ++j;
        e += 2 * m - 2 * n;
      } else {
        e += 2 * m;
      }
    }
  }

  const SpanTable& table_;
  Rows rows_;
  int32_t left_, right_;
  int16_t left16_, right16_;
};

void recordBody(const SpanTable& table, const Body& b) {
  EdgeRecorder edges(table);
  edges.edge(b.p[0], b.p[2]);
  edges.edge(b.p[0], b.p[1]);
  edges.edge(b.p[1], b.p[3]);
  edges.edge(b.p[2], b.p[3]);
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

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
#include "geometry/rect_ops.h"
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

// A side's value held where it no longer matters: within the 400 rows a
// value below -2000 stays left of the screen, one above 4000 right of it.
int16_t heldNearScreen(int32_t v) { return v < -2000 ? -2000 : v > 4000 ? 4000 : static_cast<int16_t>(v); }

// 45 degrees, drawn by rows. The lines of the rounds below lie side by
// side, one a diagonal, none sharing a pixel, and start and end on
// staircases, so on row y1 + r the body is one run from x1 + max(fall - r,
// rise + r) to x1 + min(grow + r, shrink - r), the four by the direction.
// That is what the lines draw when each is cut only by the window: every
// end of every line lies in the box below, within the 16-bit range, and the
// window's part of the box lies on the screen. False when that does not
// hold and the lines are drawn one by one.
__attribute__((noinline)) bool fillDiagonalRows(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t o) {
  const int32_t m = o + 1;
  const Box box = {min32(x1, x2) - m, min32(y1, y2) - m, max32(x1, x2) + m, max32(y1, y2) + m};
  if (!fits16(box.xMin) || !fits16(box.yMin) || !fits16(box.xMax) || !fits16(box.yMax)) return false;
  const int32_t xa = max32(box.xMin, state.clipXMin), xb = min32(box.xMax, state.clipXMax);
  const int32_t ya = max32(box.yMin, state.clipYMin), yb = min32(box.yMax, state.clipYMax);
  if (xa > xb || ya > yb) return true;  // no line reaches the window
  const int32_t xBias = static_cast<int32_t>(state.originX) - state.clipXMin;
  const int32_t yBias = static_cast<int32_t>(state.originY) - state.clipYMin;
  if (xa + xBias < 0 || xb + xBias > MAX_X || ya + yBias < 0 || yb + yBias > MAX_Y) return false;
  const int32_t l2 = 2 * abs32(x2 - x1), o2 = 2 * o;
  int32_t fall, rise, grow, shrink;
  if (y2 > y1) {
    fall = x2 > x1 ? -1 : -o2;
    rise = x2 > x1 ? -o2 : -l2;
    grow = x2 > x1 ? o2 : 0;
    shrink = x2 > x1 ? l2 + 1 : o2;
  } else {
    fall = x2 > x1 ? -o2 : -l2 - 1;
    rise = x2 > x1 ? 0 : -o2;
    grow = x2 > x1 ? l2 : o2;
    shrink = x2 > x1 ? o2 : 1;
  }
  // Device columns on row ya of the four sides; the left end is the greater
  // of the falling and the rising side, so it falls until row ya + ka and
  // rises after; the right end grows until row ya + kb and shrinks after.
  const int32_t r = ya - y1, cx = x1 + xBias;
  fall += cx - r;
  rise += cx + r;
  grow += cx + r;
  shrink += cx - r;
  const int32_t rows = yb - ya + 1;
  const int32_t ka = max32(0, min32(rows, (fall - rise + 1) >> 1));
  const int32_t kb = max32(0, min32(rows, (shrink - grow + 1) >> 1));
  const int32_t cut[4] = {0, min32(ka, kb), max32(ka, kb), rows};
  for (int s = 0; s < 3; ++s) {
    const int32_t i = cut[s], n = cut[s + 1] - i;
    if (n <= 0) continue;
    const bool falling = i < ka, growing = i < kb;
    const platform::SlopedRows part = {heldNearScreen(falling ? fall - i : rise + i),
                                       heldNearScreen(growing ? grow + i : shrink - i),
                                       static_cast<int16_t>(falling ? -1 : 1),
                                       static_cast<int16_t>(growing ? 1 : -1),
                                       static_cast<int16_t>(xa + xBias),
                                       static_cast<int16_t>(xb + xBias),
                                       0,
                                       static_cast<uint16_t>(n)};
    FillSlopedRows(part, static_cast<int16_t>(ya + yBias + i));
  }
  return true;
}

// The rounds t for which v0 + k·t (k = ±1), held to the 16-bit range, lies
// in lo..hi. A bound at the end of the range binds nothing.
midpoint::Range roundsHeldIn(int32_t v0, int32_t k, int32_t lo, int32_t hi) {
  constexpr int32_t FAR = 0x40000000;
  if (lo <= INT16_MIN) lo = -FAR;
  if (hi >= INT16_MAX) hi = FAR;
  return k > 0 ? midpoint::Range{lo - v0, hi - v0} : midpoint::Range{v0 - hi, v0 - lo};
}

// The rounds from this one on for which a value moving by k a round stays
// beyond the 16-bit range (0 when it lies in it).
int32_t roundsBeyond(int32_t v, int32_t k) {
  constexpr int32_t FAR = 0x40000000;
  if (v > INT16_MAX) return k > 0 ? FAR : v - INT16_MAX;
  if (v < INT16_MIN) return k < 0 ? FAR : INT16_MIN - v;
  return 0;
}

// 45 degrees in a window that holds every line end, as DrawLine32 holds it
// to the 16-bit range: no line is cut, so a line is drawn only when both
// its ends lie on the screen. Each of the four lines of a round has its
// ends moved by t along (k, k'), so the rounds whose line can be drawn are
// found per line from its ends, and only those are drawn. False when the
// window does not hold every end.
__attribute__((noinline)) bool drawRoundsOnScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ox, int32_t oy, int32_t o) {
  const int32_t m = o + 1;
  if (saturate16(min32(x1, x2) - m) < state.clipXMin || saturate16(max32(x1, x2) + m) > state.clipXMax ||
      saturate16(min32(y1, y2) - m) < state.clipYMin || saturate16(max32(y1, y2) + m) > state.clipYMax)
    return false;
  const int32_t sx = -sign32(ox), sy = -sign32(oy);
  const int32_t left = static_cast<int32_t>(state.clipXMin) - state.originX, right = left + MAX_X;
  const int32_t top = static_cast<int32_t>(state.clipYMin) - state.originY, bottom = top + MAX_Y;
  // Lines 0 and 1 lie on the side of -(ox, oy) and move toward the centre
  // line by (sx, sy) a round, lines 2 and 3 on the other; lines 0 and 2
  // reach one pixel further, at their first and their last end.
  for (int line = 0; line < 4; ++line) {
    const int32_t k = line < 2 ? -1 : 1;       // the ends move by k·(sx, sy) a round
    const int32_t mx = k * sx, my = k * sy;  // that move
    const int32_t bx = k * ox, by = k * oy;  // at round 0, relative to the trace's ends
    const int32_t ax1 = x1 + bx + (line == 2 ? sx : 0), ay1 = y1 + by - (line == 0 ? sy : 0);
    const int32_t ax2 = x2 + bx - (line == 0 ? sx : 0), ay2 = y2 + by + (line == 2 ? sy : 0);
    midpoint::Range rounds = {0, o - 1};
    rounds = midpoint::intersect(rounds, roundsHeldIn(ax1, mx, left, right));
    rounds = midpoint::intersect(rounds, roundsHeldIn(ay1, my, top, bottom));
    rounds = midpoint::intersect(rounds, roundsHeldIn(ax2, mx, left, right));
    rounds = midpoint::intersect(rounds, roundsHeldIn(ay2, my, top, bottom));
    for (int32_t t = rounds.lo; t <= rounds.hi;) {
      const int32_t ex1 = ax1 + t * mx, ey1 = ay1 + t * my, ex2 = ax2 + t * mx, ey2 = ay2 + t * my;
      // While all four lie beyond the range the held line stays the same:
      // drawn once, or in XOR once for an odd count of rounds.
      int32_t same = rounds.hi - t + 1;
      same = min32(same, roundsBeyond(ex1, mx));
      same = min32(same, roundsBeyond(ey1, my));
      same = min32(same, roundsBeyond(ex2, mx));
      same = min32(same, roundsBeyond(ey2, my));
      if (same < 1) same = 1;
      if (same == 1 || state.rasterMode != RasterMode::Xor || (same & 1) != 0) DrawLine32(ex1, ey1, ex2, ey2);
      t += same;
    }
  }
  DrawLine32(x1, y1, x2, y2);
  return true;
}

// 45 degrees: rounds of four lines from the outer pair inward, then the
// centre line. The lines of round t lie about o - t from the centre line,
// so only the rounds within the window's distances from it are drawn.
__attribute__((noinline)) void fillDiagonal(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Body& b) {
  const int32_t ox = b.p[0].x - x1, oy = b.p[0].y - y1;
  const int32_t sx = -sign32(ox), sy = -sign32(oy);
  const int32_t o = abs32(ox);
  if (fillDiagonalRows(x1, y1, x2, y2, o) || (o != 0 && drawRoundsOnScreen(x1, y1, x2, y2, ox, oy, o))) return;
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

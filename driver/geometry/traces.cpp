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

// Out of line: a 32-bit magnitude inline costs more bytes than the call.
__attribute__((noinline)) int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }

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

// The offset of the long sides from the centre line: exact for horizontal
// and vertical lines (a single point counts as horizontal), 0.7071 times
// the width at 45 degrees, the normal otherwise.
Offset offsetOf(int32_t dx, int32_t dy, uint16_t w) {
  const int32_t h = w >> 1;
  if (dy == 0) return {0, h};
  if (dx == 0) return {-h, 0};
  if (abs32(dx) != abs32(dy)) return generalOffset(w, dx, dy);
  const int32_t o = static_cast<int32_t>(((static_cast<uint32_t>(w) * 7071 + 5000) / 10000) >> 1);
  return {dy > 0 ? o : -o, dx < 0 ? o : -o};
}

// Corner i is the start (i < 2) or the end moved by the offset (i even) or
// against it.
struct Body {
  SpanPoint p[4];
};

// The four sides, each from a corner of the start or of the end: drawn as
// the outline's lines, or recorded into the table.
// In a table on the screen the long sides (1 and 2) lie wholly on the
// table's rows and between its held columns: side 2 is side 1 moved by
// twice the offset, and when they are shallow, the same runs on other
// rows, one walk records both.
void sides(const Body& b, const SpanTable* table) {
  bool paired = false;
  for (int i = 0; i < 4; ++i) {
    const SpanPoint a = b.p[i < 2 ? 0 : 3], c = b.p[(i & 1) ? 2 : 1];
    const bool twin = table && table->onScreen && i == 1;
    if (!table)
      DrawLine32(a.x, a.y, c.x, c.y);
    else if (!paired || i != 2)
      paired = RecordSpanEdge(*table, a, c, {static_cast<int16_t>(twin ? b.p[1].x - b.p[0].x : 0), static_cast<int16_t>(twin ? b.p[1].y - b.p[0].y : 0)}) && twin;
  }
}

// The logical rows the span table can show end at the window's last row
// that falls on device row 399 or above it.
int32_t lastVisibleRow() {
  return min32(state.clipYMax, state.clipYMin + (MAX_Y - state.originY + 1) * static_cast<int32_t>(state.zoom) - 1);
}

// The box of the four corners, widened by the round ends.
struct Box {
  int32_t xMin, yMin, xMax, yMax;
};

// A side's value held where it no longer matters: within the 400 rows a
// value below -2000 stays left of the screen, one above 4000 right of it.
// Out of line, like abs32.
__attribute__((noinline)) int16_t heldNearScreen(int32_t v) {
  return v < -2000 ? -2000 : v > 4000 ? 4000 : static_cast<int16_t>(v);
}

// Of the first `rows` rows, those before a side starting at column p and
// one starting at q, moving toward each other by one a row, meet.
__attribute__((noinline)) int32_t rowsBefore(int32_t p, int32_t q, int32_t rows) {
  return max32(0, min32(rows, (p - q + 1) >> 1));
}

// 45 degrees, drawn by rows. The lines of the rounds below lie side by
// side, one a diagonal, none sharing a pixel, and start and end on
// staircases, so on row y1 + r the body is one run from x1 + max(fall - r,
// rise + r) to x1 + min(grow + r, shrink - r), the four by the direction.
// That is what the lines draw when each is cut only by the window: every
// end of every line lies in the box below, within the 16-bit range, and the
// window's part of the box lies on the screen. Otherwise the lines are
// drawn one by one: HELD when some end lies beyond the 16-bit range, WITHIN
// when none does. Inline in fillDiagonal, its one caller, where the two
// share one frame.
enum DiagonalRows { DRAWN, HELD, WITHIN };
inline __attribute__((always_inline)) DiagonalRows fillDiagonalRows(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t o) {
  const int32_t m = o + 1;
  const Box box = {min32(x1, x2) - m, min32(y1, y2) - m, max32(x1, x2) + m, max32(y1, y2) + m};
  if (box.xMin < INT16_MIN || box.yMin < INT16_MIN || box.xMax > INT16_MAX || box.yMax > INT16_MAX) return HELD;
  const int32_t xa = max32(box.xMin, state.clipXMin), xb = min32(box.xMax, state.clipXMax);
  const int32_t ya = max32(box.yMin, state.clipYMin), yb = min32(box.yMax, state.clipYMax);
  if (xa > xb || ya > yb) return DRAWN;  // no line reaches the window
  const int32_t xBias = static_cast<int32_t>(state.originX) - state.clipXMin;
  const int32_t yBias = static_cast<int32_t>(state.originY) - state.clipYMin;
  if (xa + xBias < 0 || xb + xBias > MAX_X || ya + yBias < 0 || yb + yBias > MAX_Y) return WITHIN;
  const int32_t l2 = 2 * (x2 - x1), o2 = 2 * o;
  // On row y1, less x1: when the trace runs down and right or up and left
  // the left end starts on the falling side and the right end on the
  // growing one, otherwise on the other two; the sides that a round's lines
  // start and end on lie at lead and trail, 0 and twice the trace's run in
  // x, the lesser first.
  const int32_t lead = min32(0, l2), trail = max32(0, l2);
  int32_t fall = -o2, rise = lead, grow = trail, shrink = o2;
  if ((y2 > y1) == (x2 > x1)) {
    fall = lead - 1;
    rise = -o2;
    grow = o2;
    shrink = trail + 1;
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
  const int32_t ka = rowsBefore(fall, rise, rows), kb = rowsBefore(shrink, grow, rows);
  platform::SlopedRows part;
  part.lo = static_cast<int16_t>(xa + xBias);
  part.hi = static_cast<int16_t>(xb + xBias);
  // At most three parts, each up to the next of ka, kb and rows.
  for (int32_t i = 0, n; i < rows; i += n) {
    const bool falling = i < ka, growing = i < kb;
    n = rows - i;
    if (falling) n = min32(n, ka - i);
    if (growing) n = min32(n, kb - i);
    part.a = heldNearScreen(falling ? fall - i : rise + i);
    part.b = heldNearScreen(growing ? grow + i : shrink - i);
    part.aStep = falling ? -1 : 1;
    part.bStep = growing ? 1 : -1;
    part.rows = static_cast<uint16_t>(n);
    FillSlopedRows(part, static_cast<int16_t>(ya + yBias + i));
  }
  return DRAWN;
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
// beyond the 16-bit range (1, this round alone, when it lies in it).
int32_t roundsBeyond(int32_t v, int32_t k) {
  constexpr int32_t FAR = 0x40000000;
  if (v > INT16_MAX) return k > 0 ? FAR : v - INT16_MAX;
  if (v < INT16_MIN) return k < 0 ? FAR : INT16_MIN - v;
  return 1;
}

// 45 degrees: by rows where fillDiagonalRows can, otherwise line by line:
// rounds of four lines from the outer pair inward, then the centre line.
// Lines 0 and 1 lie on the side of -(ox, oy) and move toward the centre
// line by (sx, sy) a round, lines 2 and 3 on the other; lines 0 and 2 reach
// one pixel further, at their first and their last end. The lines do not
// depend on one another, so each is taken over only the rounds in which it
// can draw. In a window that holds every end of every line, as DrawLine32
// holds them to the 16-bit range, no line is cut, so a line draws only
// when both its ends lie on the screen: those rounds follow from its ends,
// each moving by one a round. In any other window the line of round t lies
// about o - t from the centre line, so only the rounds within the window
// corners' distances from it are taken. A line held to the same place over
// many rounds is drawn once, or in XOR once for an odd count.
__attribute__((noinline)) void fillDiagonal(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ox, int32_t oy) {
  const int32_t o = abs32(ox), m = o + 1;
  const DiagonalRows rows = fillDiagonalRows(x1, y1, x2, y2, o);
  if (rows == DRAWN) return;
  // The lines step toward the centre line (no line is drawn when o is 0).
  const int32_t sx = ox > 0 ? -1 : 1, sy = oy > 0 ? -1 : 1;
  const bool holdsEnds = saturate16(min32(x1, x2) - m) >= state.clipXMin &&
                         saturate16(max32(x1, x2) + m) <= state.clipXMax &&
                         saturate16(min32(y1, y2) - m) >= state.clipYMin &&
                         saturate16(max32(y1, y2) + m) <= state.clipYMax;
  // The logical columns and rows of the screen, x then y.
  const int32_t first[2] = {static_cast<int32_t>(state.clipXMin) - state.originX,
                            static_cast<int32_t>(state.clipYMin) - state.originY};
  const int32_t last[2] = {first[0] + MAX_X, first[1] + MAX_Y};
  midpoint::Range inWindow = {0, o - 1};
  if (!holdsEnds) {
    // When no end of any line lies beyond the 16-bit range, a line draws
    // only where the window meets the screen, in a window far larger than
    // the screen a small part of it.
    int32_t xMin = state.clipXMin, yMin = state.clipYMin, xMax = state.clipXMax, yMax = state.clipYMax;
    if (rows == WITHIN) {
      xMin = max32(xMin, first[0]);
      yMin = max32(yMin, first[1]);
      xMax = min32(xMax, last[0]);
      yMax = min32(yMax, last[1]);
    }
    // Twice the distance from the centre line, along (-sx, -sy), of the
    // window's corners, lo..hi (the line of round t lies at 2 (o - t) or
    // one less): the least and the greatest of each axis's part.
    const int32_t fx0 = sx * (x1 - xMin), fx1 = sx * (x1 - xMax);
    const int32_t fy0 = sy * (y1 - yMin), fy1 = sy * (y1 - yMax);
    const int32_t lo = min32(fx0, fx1) + min32(fy0, fy1), hi = max32(fx0, fx1) + max32(fy0, fy1);
    // the least and the greatest magnitude in lo..hi
    const int32_t nearest = lo > 0 ? lo : hi < 0 ? -hi : 0, farthest = max32(-lo, hi);
    inWindow = midpoint::intersect(inWindow, {o - ((farthest >> 1) + 1), o - (nearest >> 1)});
    if (xMin > xMax || yMin > yMax) inWindow.hi = -1;  // the window misses the screen
  }
  for (int line = 0; line < 4; ++line) {
    const int32_t k = (line & 2) - 1;                   // -1, -1, 1, 1: the ends move by k·(sx, sy) a round
    const int32_t move[2] = {k * sx, k * sy};           // that move
    const int32_t bx = k * ox, by = k * oy;             // at round 0, relative to the trace's ends
    // The ends in round 0, then in round t. Lines 0 and 2 reach one move
    // further at their first end's y and their last end's x (line 0) or at
    // their first end's x and their last end's y (line 2).
    int32_t e[4] = {x1 + bx, y1 + by, x2 + bx, y2 + by};
    if ((line & 1) == 0) {
      e[2 - line] += move[0];
      e[line + 1] += move[1];
    }
    midpoint::Range rounds = inWindow;
    if (holdsEnds)
      for (int j = 0; j < 4; ++j)
        rounds = midpoint::intersect(rounds, roundsHeldIn(e[j], move[j & 1], first[j & 1], last[j & 1]));
    for (int32_t t = rounds.lo, step = t; t <= rounds.hi; t += step) {
      // While all four lie beyond the range the held line stays the same.
      int32_t same = rounds.hi - t + 1;
      for (int j = 0; j < 4; ++j) {
        e[j] += step * move[j & 1];
        same = min32(same, roundsBeyond(e[j], move[j & 1]));
      }
      if ((same & 1) != 0 || state.rasterMode != RasterMode::Xor) DrawLine32(e[0], e[1], e[2], e[3]);
      step = same;
    }
  }
  DrawLine32(x1, y1, x2, y2);
}

}  // namespace

void Trace(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t width, uint8_t style) {
  const uint16_t w = width | 1;
  const uint16_t h = w >> 1;
  const bool roundEnds = style == TRACE_ROUND && h >= 2;
  const int32_t dx = x2 - x1, dy = y2 - y1;
  const bool axis = dx == 0 || dy == 0, diagonal = !axis && abs32(dx) == abs32(dy);
  const Offset o = offsetOf(dx, dy, w);
  const Body b = {{{x1 + o.ox, y1 + o.oy}, {x1 - o.ox, y1 - o.oy}, {x2 + o.ox, y2 + o.oy}, {x2 - o.ox, y2 - o.oy}}};
  const int32_t margin = roundEnds ? h : 0;
  const int32_t mx = abs32(o.ox) + margin, my = abs32(o.oy) + margin;
  const Box box = {min32(x1, x2) - mx, min32(y1, y2) - my, max32(x1, x2) + mx, max32(y1, y2) + my};
  const bool one = state.zoom == 1;
  // Nothing of the trace can show when its box misses the window or the
  // rows the table covers (an axis-parallel body at zoom 1 is a rectangle
  // fill, which cuts itself).
  if (clipWindowInverted() || ((!axis || !one) && (box.xMin > state.clipXMax || box.xMax < state.clipXMin ||
                                                   box.yMin > lastVisibleRow() || box.yMax < state.clipYMin))) {
  } else if (style == TRACE_OUTLINE) {
    sides(b, nullptr);
  } else {
    bool onScreen = false;
    if (one && axis) {
      // The body is the box without the round ends' margin.
      FillRect(saturate16(box.xMin + margin), saturate16(box.yMin + margin), saturate16(box.xMax - margin),
               saturate16(box.yMax - margin));
    } else if (one && diagonal) {
      fillDiagonal(x1, y1, x2, y2, o.ox, o.oy);
    } else {
      // At any zoom but 1 the round ends go into the body's table.
      SpanTable table = ResetSpanTable(box.yMin, box.yMax);
      // At zoom 1 the table holds every row of the box when none was cut
      // away; with its columns in the window's columns that the screen
      // shows, the whole trace, round ends included, lies in the window
      // and on the screen. The long sides then pair, and no row is cut.
      onScreen = one && table.rows == box.yMax - box.yMin + 1 && box.xMin >= state.clipXMin &&
                 box.xMax <= state.clipXMax && deviceX(static_cast<int16_t>(box.xMin)) >= 0 &&
                 deviceX(static_cast<int16_t>(box.xMax)) <= MAX_X;
      table.onScreen = onScreen;
      sides(b, &table);
      if (roundEnds && !one) {
        RecordFilledCircle(table, x2, y2, h);
        RecordFilledCircle(table, x1, y1, h);
      }
      FillSpanRows(table);
    }
    if (roundEnds && one) {
      const uint8_t fill = onScreen ? OVAL_ON_SCREEN : OVAL_FILLED;
      Oval(x2, y2, h, h, fill);
      Oval(x1, y1, h, h, fill);
    }
  }
  state.curX = static_cast<int16_t>(x2);
  state.curY = static_cast<int16_t>(y2);
}

uint32_t opDrawTrace(const uint16_t* args) {
  Trace(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3), args[4], argByte(args, 5));
  return 0;
}

// The end moves from the current position as the 16-bit sums wrap.
uint32_t opDrawTraceRel(const uint16_t* args) {
  const uint16_t x = static_cast<uint16_t>(state.curX), y = static_cast<uint16_t>(state.curY);
  const uint16_t trace[6] = {x, y, static_cast<uint16_t>(x + args[0]), static_cast<uint16_t>(y + args[1]), args[2], args[3]};
  return opDrawTrace(trace);
}

}  // namespace wy700

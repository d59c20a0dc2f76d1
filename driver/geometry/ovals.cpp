// DrawOval and DrawOvalRel: circles and obrounds, outlined or filled.
//
// The outline is the midpoint circle, eight points a column, each end arc
// of an obround moved out along the long axis by the half-length of the
// straight sides. A filled circle is drawn row by row; a filled obround is
// a trace with round ends, which in OR mode a wide one wholly on the
// screen draws as the same rows by the circle's walk. Only the columns
// whose points or rows can reach the clip window are walked.
#include "geometry/ovals.h"

#include "geometry/midpoint.h"
#include "geometry/pipeline.h"
#include "geometry/shape_bounds.h"
#include "geometry/traces.h"
#include "geometry/wide_lines.h"
#include "raster/frame_buffer.h"
#include "raster/ink.h"
#include "raster/pixel.h"
#include "raster/raster_mode.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

using midpoint::Circle;
using midpoint::Range;

// What the clip window shows on the screen along one axis, at the current
// zoom: the offsets lo..hi from the window's minimum (whose device
// coordinate is the origin) of the coordinates that lie in the window and
// land on device 0..last, all below 65,536. A point outside lo..hi is
// dropped by every writer, so no walk needs to look at it: the cost of a
// shape follows the screen, not the window.
struct Reach {
  uint16_t lo, hi;  // empty when lo > hi
};

Reach reachOf(int16_t min, int16_t max, int16_t origin, int16_t last) {
  Reach r = {1, 0};
  if (min > max || origin > last) return r;
  const uint32_t z = state.zoom;
  const uint32_t window = static_cast<uint16_t>(max - min);
  // offsets o with 0 <= o div z + origin <= last
  const uint32_t first = origin < 0 ? static_cast<uint32_t>(-origin) * z : 0;
  const uint32_t end = static_cast<uint32_t>(last + 1 - origin) * z - 1;
  if (first > window) return r;
  r.lo = static_cast<uint16_t>(first);
  r.hi = static_cast<uint16_t>(end < window ? end : window);
  return r;
}

struct Reaches {
  Reach x, y;
};
__attribute__((noinline)) Reaches reaches() {
  return {reachOf(state.clipXMin, state.clipXMax, state.originX, MAX_X),
          reachOf(state.clipYMin, state.clipYMax, state.originY, MAX_Y)};
}


// ---- outlines at zoom 1: each image of the octant one arc walk

// One of the eight images of the octant on one axis: the value w >= 0
// (the column u on one axis, its row v on the other) lies at offset
// base + w, or base - w, from the window's minimum.
struct Axis {
  int32_t base;  // the offset of the oval's centre, shift applied
  int32_t flip;  // 0, or -1 for base - w
  const Reach* reach;
  int32_t offsetOf(int32_t w) const { return base + ((w ^ flip) - flip); }
  bool negative() const { return flip != 0; }
};

// The values w >= 0 whose offset lies in the reach.
Range valuesIn(const Axis& a) {
  const int32_t lo = a.reach->lo - a.base, hi = a.reach->hi - a.base;
  Range r = a.negative() ? Range{-hi, -lo} : Range{lo, hi};
  if (r.lo < 0) r.lo = 0;
  return r;
}

// The eight images in the order of the plot of a column, (a, b) = (u, v):
// (a, b), (b, a), (b, -a), (-b, -a), (-b, a), (a, -b), (-a, -b), (-a, b).
// Images 0, 5, 6 and 7 put the column u on x, the others on y. At zoom 1
// each is one arc walk: along x the column moves the pixel sideways and
// the falling row moves it against the sign on y; along y the column
// moves it a row and the row moves it sideways against the sign on x.
struct Image {
  uint8_t u, v;  // the half-axes of the column and of its row: X+, X-, Y+, Y-
  bool onX;
  platform::FbArcKind kind;
  uint16_t rowStep;
};
constexpr Image imageOf(int8_t sx, int8_t sy, bool onX) {
  using K = platform::FbArcKind;
  const uint16_t up = static_cast<uint16_t>(0 - ROW_BYTES);
  const uint8_t hx = sx > 0 ? 0 : 1, hy = sy > 0 ? 2 : 3;
  return onX ? Image{hx, hy, true, sx > 0 ? K::ColumnsRight : K::ColumnsLeft, sy > 0 ? up : ROW_BYTES}
             : Image{hy, hx, false, sx > 0 ? K::RowsLeft : K::RowsRight, sy > 0 ? ROW_BYTES : up};
}
constexpr Image IMAGES[8] = {imageOf(1, 1, true),    imageOf(1, 1, false),   imageOf(1, -1, false),
                             imageOf(-1, -1, false), imageOf(-1, 1, false),  imageOf(1, -1, true),
                             imageOf(-1, -1, true),  imageOf(-1, 1, true)};

// At zoom 1 every image of the octant is a walk of its own through the
// frame buffer over the columns that put it on the screen: the midpoint
// steps of the walk are those of the column walk, so each image writes
// the points the column walk plots, in another order (which neither
// raster mode sees). Column u moves axis pu, its row v axis pv.
void arcImage(const Circle& c, Range cols, const Axis& pu, const Axis& pv, const Image& im) {
  const int32_t u = cols.lo, v = c.rowOf(u);
  const uint32_t next = static_cast<uint32_t>(u + 1);
  const int32_t d = static_cast<int32_t>(next * next + static_cast<uint32_t>(v) * static_cast<uint32_t>(v) -
                                         static_cast<uint32_t>(v) - c.r2);
  // on the screen: device coordinates in 16 bits
  const int16_t along = static_cast<int16_t>(pu.offsetOf(u)), across = static_cast<int16_t>(pv.offsetOf(v));
  const int16_t px = static_cast<int16_t>((im.onX ? along : across) + state.originX);
  const int16_t py = static_cast<int16_t>((im.onX ? across : along) + state.originY);
  const platform::FbArc arc = {static_cast<uint16_t>(RowTable.offset[py] + (static_cast<uint16_t>(px) >> 3)),
                               BitMask[px & 7],
                               static_cast<uint16_t>(cols.hi - cols.lo + 1),
                               im.rowStep,
                               d,
                               2 * u + 3,
                               2 * u - 2 * v + 5};
  withRasterInk([&](auto ink) { platform::fbArc<decltype(ink)::op>(im.kind, arc); });
}

// ---- outlines at any other zoom: runs of points that share a device pixel

// The pixel that `count` points at offsets (ox, oy) land on, in the raster
// mode: OR sets it, XOR toggles it once for every point, which an even
// count undoes. Offsets in a reach fit 16 bits, so do their divisions.
void plotPoints(uint32_t count, uint16_t ox, uint16_t oy) {
  if (state.rasterMode == RasterMode::Xor && (count & 1) == 0) return;
  PutPixelFast(static_cast<int16_t>(ox / state.zoom + state.originX),
               static_cast<int16_t>(oy / state.zoom + state.originY));
}

// The points of one image over all columns: column u drives axis `pu`,
// its row v axis `pv`. The columns where v stays in one device band (v
// drops by at most one a column, so they end at the last column whose
// row lies in the band) are cut where u leaves its device band; each run
// is one pixel written once, so the cost follows the device pixels the
// image crosses, whatever the zoom and the radius.
void bandedImage(const Circle& c, Range cols, const Axis& pu, const Axis& pv, bool uIsX) {
  const uint16_t z = state.zoom;
  int32_t u = cols.lo;
  int32_t v = c.rowOf(u);
  for (;;) {
    const uint16_t ov = static_cast<uint16_t>(pv.offsetOf(v));  // in the reach, as ou below
    const uint16_t into = ov % z;
    // the least row of this band: v falls as u grows
    const int32_t vMin = v - static_cast<int32_t>(pv.negative() ? z - 1 - into : into);
    int32_t bandEnd = c.columnsWithRowIn({vMin, c.r}).hi;
    if (bandEnd > cols.hi) bandEnd = cols.hi;
    while (u <= bandEnd) {
      const uint16_t ou = static_cast<uint16_t>(pu.offsetOf(u));
      const uint16_t left = static_cast<uint16_t>(pu.negative() ? ou % z : z - 1 - ou % z);
      int32_t runEnd = bandEnd;
      if (static_cast<uint32_t>(bandEnd - u) > left) runEnd = u + static_cast<int32_t>(left);
      const uint32_t count = static_cast<uint32_t>(runEnd - u) + 1;
      plotPoints(count, uIsX ? ou : ov, uIsX ? ov : ou);
      u = runEnd + 1;
    }
    if (bandEnd >= cols.hi) return;
    v = vMin - 1;
  }
}

// Out of line, as filledOval: the filled obround calls Oval again through
// DrawTrace, and neither of their frames should weigh on that.
__attribute__((noinline)) void outline(int32_t x, int32_t y, uint16_t r, int32_t dx, int32_t dy) {
  // The straight sides, r either side of the long axis: the one on the
  // positive side first.
  if (dx != 0 || dy != 0) {
    int32_t ox = dy != 0 ? r : 0, oy = dx != 0 ? r : 0;
    for (uint8_t side = 0; side < 2; ++side) {
      DrawLine32(x - dx + ox, y - dy + oy, x + dx + ox, y + dy + oy);
      ox = -ox, oy = -oy;
    }
  }
  const Reaches both = reaches();
  const Reach &rx = both.x, &ry = both.y;
  if (rx.lo > rx.hi || ry.lo > ry.hi) return;
  SelectFrameBuffer();
  const Circle c(r);
  const int32_t bx = x - state.clipXMin, by = y - state.clipYMin;
  Axis halves[4];  // X+, X-, Y+, Y-: the centre moved out along each by its shift
  for (uint8_t k = 0; k < 4; ++k) {
    const bool onY = k >= 2;
    Axis& a = halves[k];
    a = {onY ? by : bx, -static_cast<int32_t>(k & 1), onY ? &ry : &rx};
    a.base = a.offsetOf(onY ? dy : dx);
  }
  for (const Image& im : IMAGES) {
    const Axis& pu = halves[im.u];
    const Axis& pv = halves[im.v];
    // The columns whose point lies in both reaches: u moves the axis pu,
    // its row v (falling as u grows) the axis pv, so they form one range.
    // On an oval wholly on the screen every image keeps all its columns,
    // found with no square root.
    const Range cols = midpoint::intersect(valuesIn(pu), c.columnsWithRowIn(valuesIn(pv)));
    if (cols.empty()) continue;
    if (state.zoom == 1)
      arcImage(c, cols, pu, pv, im);
    else
      bandedImage(c, cols, pu, pv, im.onX);
  }
}

// ---- filled circles

// The platform's span loop of the ink, for the rows of circles that the
// window or the screen cuts, picked once per circle (in the image the one
// routine of the raster mode, which the whole circles' walk calls too).
using SpanPairWriter = void (*)(uint16_t a, uint16_t b, uint16_t rowA, uint16_t rowB, uint8_t rows);
template <class Ink>
void writeSpanPair(uint16_t a, uint16_t b, uint16_t rowA, uint16_t rowB, uint8_t rows) {
  platform::fbSpanPair<Ink::op>(a, b, rowA, rowB, rows);
}

// The last column of a circle's octant and its row: where the last row
// pair of a filled circle leaves the position.
struct LastColumn {
  int32_t u, v;
};

// An oval whose rows all lie on the screen and in the window, uncut: the
// platform's midpoint walk of its rows in 16 bits (its radius is below
// 200). Row k of a circle is x - h .. x + h on rows y - k and y + k; that
// of a wide obround reaches from left - h to right + h, and left = right
// = x for a circle.
template <class Ink>
LastColumn wholeFilledOval(int16_t r, int16_t left, int16_t right, int16_t y, bool xorInk) {
  const platform::FbDiscEnd end = platform::fbDisc<Ink::op>(
      {r, left, right, RowTable.offset[y], RowTable.offset[y - r], RowTable.offset[y + r], xorInk});
  return {end.u, end.v};
}

// The half-width of the circle's row k (0 <= k <= r): for k up to the last
// column, the row of column k; beyond it, the last column whose row is k.
int32_t halfWidth(const Circle& c, int32_t k) {
  if (k <= c.lastColumn) return c.rowOf(k);
  const uint32_t uk = static_cast<uint32_t>(k);
  return static_cast<int32_t>(floorSqrt(c.r2 - uk * (uk - 1) - 1));
}

// A circle the window or the screen cuts, at zoom 1: each of its device
// rows once, from x - h to x + h cut to the window, with h the half-width
// the midpoint order gives the row (by its closed form); a row is drawn
// only when both its cut ends lie on the screen, as a clipped line would
// be. The centre row, which that order draws twice, is drawn once in OR
// and not at all in XOR.
void cutFilledCircle(const Circle& c, const Reach& ry, int32_t x, int32_t y, bool xorInk) {
  SpanPairWriter write;
  withRasterInk([&](auto ink) { write = writeSpanPair<decltype(ink)>; });
  const int32_t xBias = state.originX - state.clipXMin, yBias = state.originY - state.clipYMin;
  const int32_t cx = x + xBias, cy = y + yBias;
  const int32_t left = state.originX, right = static_cast<int32_t>(state.clipXMax) + xBias;
  int32_t from = ry.lo + state.originY, to = ry.hi + state.originY;  // the device rows to visit
  if (from < cy - c.r) from = cy - c.r;
  if (to > cy + c.r) to = cy + c.r;
  for (int32_t row = from; row <= to; ++row) {
    const int32_t k = row < cy ? cy - row : row - cy;
    if (k == 0 && xorInk) continue;
    const int32_t h = halfWidth(c, k);
    const int32_t a = cx - h > left ? cx - h : left;
    const int32_t b = cx + h < right ? cx + h : right;
    if (a < 0 || b > MAX_X || a > b) continue;
    const uint16_t start = RowTable.offset[row];
    write(static_cast<uint16_t>(a), static_cast<uint16_t>(b), start, start, 1);
  }
}

// Every row of the span table gets the widest logical row of the circle
// it shows: of the logical rows in the window that fall on the device row,
// the one nearest the centre. That is what recording every logical row
// leaves, one row of work per device row instead of one per logical row.
// Table row i shows the logical rows of the window from offset
// (firstRow + i - originY) * zoom on, which holds at zoom 1 as well.
void recordCircleRows(const SpanTable& t, int32_t x, int32_t y, uint16_t radius) {
  const Circle c(radius);
  const int32_t top = y - c.r, bottom = y + c.r;
  for (int16_t i = 0; i < t.rows; ++i) {
    const uint32_t band = static_cast<uint32_t>(t.firstRow + i - state.originY) * state.zoom;
    const uint32_t window = static_cast<uint32_t>(state.clipYMax - state.clipYMin);
    if (band > window) continue;
    const uint32_t bandEnd = band + state.zoom - 1;
    int32_t from = state.clipYMin + static_cast<int32_t>(band);
    int32_t to = state.clipYMin + static_cast<int32_t>(bandEnd < window ? bandEnd : window);
    if (from < top) from = top;
    if (to > bottom) to = bottom;
    if (from > to) continue;
    const int32_t nearest = y < from ? from : (y > to ? to : y);
    const int32_t h = halfWidth(c, nearest < y ? y - nearest : nearest - y);
    RecordSpanRun32(t, x - h, x + h, nearest);
  }
}

// Where the last row pair of the whole circle leaves the position: the
// right end of its row above the centre, (x + v, y - u) when the walk ends
// on the diagonal (u = v), else (x + u, y - v).
void leavePosition(int32_t x, int32_t y, LastColumn last) {
  state.curX = static_cast<int16_t>(x + last.u);
  state.curY = static_cast<int16_t>(y - last.v);
}

// A filled oval. Wholly on the screen and in the window at zoom 1 it is
// drawn straight to the device by rows: a circle in either raster mode,
// and in OR a wide obround with round ends, which is the union of its body
// and its two end circles, row by row at once. Any other obround is a
// trace with round ends (in XOR its pieces toggle each other). A circle
// the window or the screen cuts is drawn row by row from the closed form
// at zoom 1; at any other zoom several logical rows share a device row, so
// the rows go through the span table and each device row is drawn once,
// scaled like the outline.
__attribute__((noinline)) void filledOval(int32_t x, int32_t y, uint16_t r, int32_t dx, int32_t dy) {
  const bool xorInk = state.rasterMode == RasterMode::Xor;
  const bool circle = dx == 0 && dy == 0;
  const Reaches both = reaches();
  const Reach &rx = both.x, &ry = both.y;
  if (state.zoom == 1 && dy == 0 && (circle || (!xorInk && r >= 2))) {
    const int32_t ox = x - state.clipXMin, oy = y - state.clipYMin;  // offsets in the window
    if (ox - dx - r >= rx.lo && ox + dx + r <= rx.hi && oy - r >= ry.lo && oy + r <= ry.hi) {
      // no cut, and no square root for the last column
      SelectFrameBuffer();
      const int16_t cx = static_cast<int16_t>(ox + state.originX), cy = static_cast<int16_t>(oy + state.originY);
      const int16_t ex = static_cast<int16_t>(dx);
      LastColumn last;
      withRasterInk([&](auto ink) {
        last = wholeFilledOval<decltype(ink)>(static_cast<int16_t>(r), static_cast<int16_t>(cx - ex),
                                              static_cast<int16_t>(cx + ex), cy, xorInk);
      });
      // an obround leaves it where the trace does: at the end of its long axis
      leavePosition(x, y, circle ? last : LastColumn{ex, 0});
      return;
    }
  }
  if (!circle) {
    const uint32_t width = 2 * static_cast<uint32_t>(r) + 1;
    const uint16_t w = width > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(width);
    Trace(x - dx, y - dy, x + dx, y + dy, w, TRACE_ROUND);
    return;
  }
  const Circle c(r);
  if (state.zoom == 1) {
    if (ry.lo <= ry.hi) {
      SelectFrameBuffer();
      cutFilledCircle(c, ry, x, y, xorInk);
    }
  } else {
    const SpanTable table = ResetSpanTable(y - r, y + r);
    recordCircleRows(table, x, y, r);
    FillSpanRows(table);
  }
  leavePosition(x, y, {c.lastColumn, c.rowOf(c.lastColumn)});
}

}  // namespace

void RecordFilledCircle(const SpanTable& table, int32_t x, int32_t y, uint16_t r) {
  if (r == 0) return;
  recordCircleRows(table, x, y, r);
}

void Oval(int32_t x, int32_t y, uint16_t rx, uint16_t ry, uint8_t fill) {
  const bool onScreen = fill == OVAL_ON_SCREEN;
  if (onScreen || (rx != 0 && ry != 0 && !clipWindowInverted() && !BoxMissesWindow(x, y, rx, ry))) {
    const uint16_t r = rx < ry ? rx : ry;
    const int32_t dx = rx > ry ? rx - ry : 0;
    const int32_t dy = ry > rx ? ry - rx : 0;
    if (fill != OVAL_OUTLINE) {
      filledOval(x, y, r, dx, dy);  // it leaves the position
      return;
    }
    outline(x, y, r, dx, dy);
  }
  state.curX = static_cast<int16_t>(x);
  state.curY = static_cast<int16_t>(y);
}

namespace {

// The oval of the arguments (x, y, rx, ry, filled) at the centre (x, y);
// the handlers' result.
__attribute__((noinline)) uint32_t ovalOfArgs(int16_t x, int16_t y, const uint16_t* args) {
  Oval(x, y, args[2], args[3], argByte(args, 4) != 0);
  return 0;
}

}  // namespace

uint32_t opDrawOval(const uint16_t* args) { return ovalOfArgs(argInt(args, 0), argInt(args, 1), args); }

uint32_t opDrawOvalRel(const uint16_t* args) {
  return ovalOfArgs(static_cast<int16_t>(state.curX + argInt(args, 0)),
                    static_cast<int16_t>(state.curY + argInt(args, 1)), args);
}

}  // namespace wy700

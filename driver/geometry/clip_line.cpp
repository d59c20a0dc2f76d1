#include "geometry/clip_line.h"

#include "geometry/pipeline.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

enum Outcode : uint8_t {
  BELOW_X_MIN = 1,
  BEYOND_X_MAX = 2,
  BELOW_Y_MIN = 4,
  BEYOND_Y_MAX = 8,
};

// With exact crossings a point needs at most two moves; truncation keeps
// that bound. The cap only guarantees termination whatever happens.
constexpr uint8_t MAX_PASSES = 8;

uint8_t outcode(int16_t x, int16_t y) {
  uint8_t code = 0;
  if (y > state.clipYMax)
    code = BEYOND_Y_MAX;
  else if (y < state.clipYMin)
    code = BELOW_Y_MIN;
  if (x > state.clipXMax)
    code |= BEYOND_X_MAX;
  else if (x < state.clipXMin)
    code |= BELOW_X_MIN;
  return code;
}

// |b - a|: at most 65,535, so 16 bits hold it whatever the two values.
uint16_t distance(int16_t a, int16_t b) { return a < b ? static_cast<uint16_t>(b - a) : static_cast<uint16_t>(a - b); }

// The coordinate v where the line from (u1, v1) to (u2, v2) crosses
// u = edge: v1 + (v2 - v1) * (edge - u1) / (u2 - u1), the quotient
// truncated toward zero. The edge lies between the two points (u1 beyond
// it, u2 not), so edge - u1 and u2 - u1 have one sign: the step has the
// sign of v2 - v1, its size (worked out on the magnitudes, whose product
// fits an unsigned 32-bit value) is at most |v2 - v1|, and the result
// lies between v1 and v2.
int16_t crossing(int16_t u1, int16_t v1, int16_t u2, int16_t v2, int16_t edge) {
  if (v1 == v2) return v1;  // a line parallel to the edge's axis: no product to form
  const uint16_t step = static_cast<uint16_t>(static_cast<uint32_t>(distance(v1, v2)) * distance(u1, edge) /
                                              distance(u1, u2));
  return static_cast<int16_t>(v2 < v1 ? v1 - step : v1 + step);
}

// Moves (x1, y1) along the line onto the first edge its outcode names, in
// the order y max, y min, x max, x min.
void moveOntoEdge(LogicalLine& l, uint8_t code) {
  if (code & (BEYOND_Y_MAX | BELOW_Y_MIN)) {
    const int16_t edge = (code & BEYOND_Y_MAX) ? state.clipYMax : state.clipYMin;
    l.x1 = crossing(l.y1, l.x1, l.y2, l.x2, edge);
    l.y1 = edge;
  } else {
    const int16_t edge = (code & BEYOND_X_MAX) ? state.clipXMax : state.clipXMin;
    l.y1 = crossing(l.x1, l.y1, l.x2, l.y2, edge);
    l.x1 = edge;
  }
}

void exchangeEnds(LogicalLine& l) {
  const LogicalLine was = l;
  l = {was.x2, was.y2, was.x1, was.y1};
}

}  // namespace

bool ClipLine(LogicalLine& line) {
  if (clipWindowInverted()) return false;
  uint8_t c2 = outcode(line.x2, line.y2);
  for (uint8_t pass = 0; pass < MAX_PASSES; ++pass) {
    uint8_t c1 = outcode(line.x1, line.y1);
    if (c1 & c2) return false;
    if ((c1 | c2) == 0) return true;
    if (c1 == 0) {
      exchangeEnds(line);
      c1 = c2;
      c2 = 0;
    }
    moveOntoEdge(line, c1);
  }
  return false;
}

}  // namespace wy700

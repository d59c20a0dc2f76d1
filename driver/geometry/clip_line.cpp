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

uint32_t magnitude(int32_t v) { return v < 0 ? static_cast<uint32_t>(-v) : static_cast<uint32_t>(v); }

// from + along * toEdge / across, the quotient truncated toward zero. The
// differences may need 17 bits when the points are far apart, so they are
// taken as 32-bit values and multiplied as magnitudes: |along| * |toEdge|
// <= 0xFFFE0001 fits an unsigned 32-bit product. The edge lies between the
// two points (|toEdge| <= |across|, across != 0), so the result lies between
// them too and fits 16 bits.
int16_t crossing(int16_t from, int32_t along, int32_t toEdge, int32_t across) {
  if (along == 0) return from;  // a horizontal or vertical line: no product to form
  const uint32_t q = magnitude(along) * magnitude(toEdge) / magnitude(across);
  const bool negative = ((along < 0) != (toEdge < 0)) != (across < 0);
  const int32_t signedQ = negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
  return static_cast<int16_t>(from + signedQ);
}

// Moves (x1, y1) along the line onto the first edge its outcode names, in
// the order y max, y min, x max, x min.
void moveOntoEdge(LogicalLine& l, uint8_t code) {
  const int32_t dx = static_cast<int32_t>(l.x2) - l.x1;
  const int32_t dy = static_cast<int32_t>(l.y2) - l.y1;
  if (code & (BEYOND_Y_MAX | BELOW_Y_MIN)) {
    const int16_t edge = (code & BEYOND_Y_MAX) ? state.clipYMax : state.clipYMin;
    l.x1 = crossing(l.x1, dx, static_cast<int32_t>(edge) - l.y1, dy);
    l.y1 = edge;
  } else {
    const int16_t edge = (code & BEYOND_X_MAX) ? state.clipXMax : state.clipXMin;
    l.y1 = crossing(l.y1, dy, static_cast<int32_t>(edge) - l.x1, dx);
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

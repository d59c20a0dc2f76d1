// Bus lines through DrawLine / DrawLineRel: each of the three lines is
// clipped on its own, so a bus along the window's edge may lose a
// neighbour.
#include "geometry/bus_line.h"

#include "geometry/lines.h"
#include "core/slot_args.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

// End-point offsets of one outer line of a slanted bus: it runs from
// start + a to end + b.
struct Neighbour {
  int8_t ax, ay, bx, by;
};

// The two outer lines of each kind of bus, rows 0..3 for zoom 1, rows 4..7
// (every 1 doubled) for zoom 2. A flat bus gets neighbours above and below,
// a steep one left and right. At exactly 45 degrees the start and end
// offsets differ, so the outer lines lie on the two neighbouring diagonals.
constexpr Neighbour BUS_NEIGHBOURS[8][2] = {
    //  ax  ay  bx  by       ax  ay  bx  by
    {{  0, -1,  0, -1}, {  0,  1,  0,  1}},  // flat
    {{ -1,  0, -1,  0}, {  1,  0,  1,  0}},  // steep
    {{ -1,  0,  0, -1}, {  0,  1,  1,  0}},  // 45 degrees, extents of opposite signs
    {{  0, -1,  1,  0}, { -1,  0,  0,  1}},  // 45 degrees, extents of equal signs
    {{  0, -2,  0, -2}, {  0,  2,  0,  2}},  // flat, zoom 2
    {{ -2,  0, -2,  0}, {  2,  0,  2,  0}},  // steep, zoom 2
    {{ -2,  0,  0, -2}, {  0,  2,  2,  0}},  // 45 degrees, extents of opposite signs, zoom 2
    {{  0, -2,  2,  0}, { -2,  0,  0,  2}},  // 45 degrees, extents of equal signs, zoom 2
};

constexpr uint8_t FLAT = 0, STEEP = 1, DIAGONAL_OPPOSITE = 2, DIAGONAL_EQUAL = 3;
constexpr uint8_t ZOOM_2_ROWS = 4;

// |v| as a 16-bit magnitude (exact for -32768 as well).
uint16_t magnitude(int16_t v) { return v < 0 ? static_cast<uint16_t>(0 - v) : static_cast<uint16_t>(v); }

int16_t plus(int16_t v, int8_t d) { return static_cast<int16_t>(v + d); }

// A bus of no length has the neighbours of a steep one.
uint8_t busRow(int16_t deltaX, int16_t deltaY) {
  const uint16_t mx = magnitude(deltaX), my = magnitude(deltaY);
  if (mx > my) return FLAT;
  if (mx < my || mx == 0) return STEEP;
  return (deltaX < 0) != (deltaY < 0) ? DIAGONAL_OPPOSITE : DIAGONAL_EQUAL;
}

}  // namespace

// The two neighbours, then the line itself; the current position ends at
// the line's end.
void BusLineRel(int16_t deltaX, int16_t deltaY) {
  const uint16_t z = state.zoom;
  if (z > 2) {
    DrawLineRel(deltaX, deltaY);
    return;
  }
  const int16_t x0 = state.curX, y0 = state.curY;
  const int16_t xe = static_cast<int16_t>(x0 + deltaX), ye = static_cast<int16_t>(y0 + deltaY);
  const uint8_t row = static_cast<uint8_t>(busRow(deltaX, deltaY) + (z != 1 ? ZOOM_2_ROWS : 0));
  for (const Neighbour& n : BUS_NEIGHBOURS[row]) DrawLine(plus(x0, n.ax), plus(y0, n.ay), plus(xe, n.bx), plus(ye, n.by));
  DrawLine(x0, y0, xe, ye);
}

void BusLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.curX = x1;
  state.curY = y1;
  BusLineRel(static_cast<int16_t>(x2 - x1), static_cast<int16_t>(y2 - y1));
}

uint32_t opBusLine(const uint16_t* args) {
  BusLine(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
  return 0;
}

uint32_t opBusLineRel(const uint16_t* args) {
  BusLineRel(argInt(args, 0), argInt(args, 1));
  return 0;
}

}  // namespace wy700

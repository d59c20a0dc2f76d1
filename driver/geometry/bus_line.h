// Bus lines: a line three device pixels thick, drawn as three parallel
// clipped lines (the line and one neighbour on either side).
#pragma once

#include <stdint.h>

namespace wy700 {

// A bus from the current position by (deltaX, deltaY). At zoom 1 and 2 the
// neighbours lie one and two logical units away, one device pixel either
// way; at any larger zoom the bus is one ordinary line. The current
// position ends at the end point.
void BusLineRel(int16_t deltaX, int16_t deltaY);
// Sets the current position to (x1, y1), then BusLineRel to (x2, y2).
void BusLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace wy700

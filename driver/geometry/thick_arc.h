// Filled thick arcs: the part of a ring between radius r and r + w - 1
// that lies between two rays from the centre, on one side of the vertical
// through the centre.
#pragma once

#include <stdint.h>

namespace wy700 {

// The rays pass through (xs, ys) and (xe, ye); only their directions
// count. Ends on opposite sides of the vertical draw nothing. The current
// position ends on the right end of the lowest row drawn.
void DrawArc(int16_t xc, int16_t yc, int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t r,
             int16_t width);

}  // namespace wy700

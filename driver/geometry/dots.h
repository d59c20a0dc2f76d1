// Single logical dots, dot lists and the drawing grid.
#pragma once

#include <stdint.h>

namespace wy700 {

// A grid of dots over the clip window, the first `offsetX`, `offsetY`
// logical units inside its minimum corner, `spacing` logical units apart.
void DrawGridOffset(uint16_t spacing, uint16_t offsetX, uint16_t offsetY);

}  // namespace wy700

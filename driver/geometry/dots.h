// Single logical dots, dot lists and the drawing grid.
#pragma once

#include <stdint.h>

namespace wy700 {

// Plots the logical point (curX + a, curY + b), wrapping, when it lies in
// the clip window; the caller has selected the frame buffer.
void PlotDot(int16_t a, int16_t b);

// Plots the logical point (x, y) when it lies in the clip window. The shapes
// compute their points in 32 bits, so a point far outside never wraps in.
void PlotPoint(int32_t x, int32_t y);

// A grid of dots over the clip window, the first `offsetX`, `offsetY`
// logical units inside its minimum corner, `spacing` logical units apart.
void DrawGridOffset(uint16_t spacing, uint16_t offsetX, uint16_t offsetY);

}  // namespace wy700

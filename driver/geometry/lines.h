// Clipped lines in logical coordinates: the line service of every shape
// built from lines (stroke text, ovals, traces, arcs).
#pragma once

#include <stdint.h>

namespace wy700 {

// Solid line from the current position by (deltaX, deltaY); the current
// position moves to the unclipped end point.
void DrawLineRel(int16_t deltaX, int16_t deltaY);
// Sets the current position to (x1, y1), then DrawLineRel to (x2, y2).
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The same two with a dashed line (two pixels on, two off, restarting at
// the start of every line).
void DashedLineRel(int16_t deltaX, int16_t deltaY);
void DashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace wy700

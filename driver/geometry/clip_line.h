// Integer Cohen-Sutherland clipping of a logical line against the clip
// window.
#pragma once

#include <stdint.h>

namespace wy700 {

struct LogicalLine {
  int16_t x1, y1, x2, y2;
};

// Clips `line` in place against the inclusive clip window. Returns false
// when nothing of it lies inside (or the window is inverted). The start
// point is moved first, one edge per pass, against the unmoved end point;
// once it is inside, the two are exchanged and the end point is moved
// against the clipped start. So a line whose end needed clipping comes back
// as (clipped end, clipped start).
bool ClipLine(LogicalLine& line);

}  // namespace wy700

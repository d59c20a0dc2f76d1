// Lines between points computed in 32 bits (the shapes' corners and sides
// can lie beyond the 16-bit coordinate range), handed to DrawLine.
#pragma once

#include <stdint.h>

#include "geometry/lines.h"

namespace wy700 {

inline bool fits16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

inline int16_t saturate16(int32_t v) {
  return v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : static_cast<int16_t>(v);
}

// An axis-parallel line whose fixed coordinate lies outside the 16-bit
// range lies outside every window and is dropped; its varying coordinate
// is cut to the range, which keeps the same pixels. Other lines are held to
// the range end by end.
inline void DrawLine32(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if ((y1 == y2 && !fits16(y1)) || (x1 == x2 && !fits16(x1))) return;
  DrawLine(saturate16(x1), saturate16(y1), saturate16(x2), saturate16(y2));
}

}  // namespace wy700

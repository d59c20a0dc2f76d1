// Wide lines (traces): outline, filled with square ends, filled with round
// ends.
#pragma once

#include <stdint.h>

namespace wy700 {

constexpr uint8_t TRACE_OUTLINE = 0;
constexpr uint8_t TRACE_ROUND = 2;

// The trace from (x1, y1) to (x2, y2), `width` forced odd, in the style of
// the low byte of `style`. Leaves the current position at (x2, y2).
void Trace(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t width, uint8_t style);

}  // namespace wy700

// Integer square root for the corners of wide lines.
#pragma once

#include <stdint.h>

namespace wy700 {

// Square root of s by at most 8 Newton rounds from `start`, each quotient
// rounded to nearest; stops when a round repeats its value. Rounds that
// alternate between two neighbours end on the value of the eighth round.
// Never returns 0. Exact enough for the corners when s < 2^28 and `start`
// is the longer side of the triangle whose hypotenuse is wanted.
inline uint16_t TraceSqrt(uint32_t s, uint16_t start) {
  uint16_t g = start;
  uint16_t next = g;
  for (int round = 0; round < 8; ++round) {
    if (g == 0) g = 1;
    uint32_t q = s / g;
    const uint32_t r = s % g;
    if (2 * r >= g) ++q;
    next = static_cast<uint16_t>((g + q) >> 1);
    if (next == g) break;
    g = next;
  }
  return next == 0 ? 1 : next;
}

}  // namespace wy700

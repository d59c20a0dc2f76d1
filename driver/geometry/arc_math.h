// Integer helpers of thick arcs: the square root and the scaled division
// that project an end direction onto a circle.
#pragma once

#include <stdint.h>

namespace wy700 {

// Sums of squares below this settle on the nearest root (see ArcSqrt).
constexpr uint32_t ARC_SQRT_LIMIT = 32767UL * 32768UL;

// Square root of s by Newton rounds from the power of two just above the
// root (half the bit length of s, rounded up: one bit scan); the start
// changes only the number of rounds, at most six. For s below
// ARC_SQRT_LIMIT the rounds settle on the a >= 1 with a*a - a <= s < a*a +
// a: the nearest root, k + 1 for s = k*k + k, and 1 for 0. Never returns 0.
inline uint16_t ArcSqrt(uint32_t s) {
  uint32_t g = 1UL << ((33 - __builtin_clz(s | 1)) >> 1);
  uint32_t next = g;
  for (int round = 0; round < 14; ++round) {
    next = (s / g + g + 1) >> 1;
    if (next == 0 || next > 0x7FFF) next = 1;
    if (next == g) break;
    g = next;
  }
  return static_cast<uint16_t>(next);
}

// v * m / n rounded half away from zero, for m >= 0, n >= 1 and |v| <= n
// (so the result lies within -m..m). |v| and m are at most 32767.
inline int16_t ScaleRound(int16_t v, uint16_t m, uint16_t n) {
  const uint32_t magnitude = v < 0 ? static_cast<uint32_t>(-static_cast<int32_t>(v)) : static_cast<uint32_t>(v);
  const uint16_t t = static_cast<uint16_t>((((2 * magnitude * m) / n) + 1) >> 1);
  return v < 0 ? static_cast<int16_t>(-static_cast<int16_t>(t)) : static_cast<int16_t>(t);
}

}  // namespace wy700

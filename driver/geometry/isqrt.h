// Floor square root of an unsigned 32-bit value, digit by digit (no
// division), for jumping into the middle of a midpoint circle.
#pragma once

#include <stdint.h>

namespace wy700 {

inline uint32_t floorSqrt(uint32_t n) {
  uint32_t root = 0;
  uint32_t bit = 1UL << 30;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

}  // namespace wy700

// Device-coordinate solid and dashed line writers.
#pragma once

#include <stdint.h>

#include "raster/pixel.h"

namespace wy700 {

// PLACEHOLDER until the line writers land: plots the two ends only.
template <class Ink>
void putLineWith(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  SelectFrameBuffer();
  putPixelFastWith<Ink>(x1, y1);
  if (x1 != x2 || y1 != y2) putPixelFastWith<Ink>(x2, y2);
}

template <class Ink>
void putDashedLineWith(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  putLineWith<Ink>(x1, y1, x2, y2);
}

}  // namespace wy700

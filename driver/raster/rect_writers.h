// Device-coordinate rectangle writers.
#pragma once

#include <stdint.h>

#include "raster/pixel.h"

namespace wy700 {

// PLACEHOLDER until the rectangle writers land.
template <class Ink>
void fillRectWith(int16_t, int16_t, int16_t, int16_t) {}

}  // namespace wy700

// The first test of every round shape: whether its bounding box can meet
// the clip window at all, before any walk.
#pragma once

#include <stdint.h>

#include "core/driver_state.h"

namespace wy700 {

// Whether the box x - rx .. x + rx by y - ry .. y + ry lies wholly outside
// the clip window (32-bit, so no end wraps). One copy for the arcs and the
// ovals.
__attribute__((noinline)) inline bool BoxMissesWindow(int32_t x, int32_t y, int32_t rx, int32_t ry) {
  return x - rx > state.clipXMax || x + rx < state.clipXMin || y - ry > state.clipYMax || y + ry < state.clipYMin;
}

}  // namespace wy700

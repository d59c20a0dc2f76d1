// Rectangles in logical coordinates: (x1, y1) is the corner with the
// smaller coordinates, both corners and all edges included. The rectangle
// is cut to the clip window, mapped to the device and written.
#pragma once

#include <stdint.h>

namespace wy700 {

void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);   // pixels := 0
void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);    // in the raster mode
void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // pixels toggled

}  // namespace wy700

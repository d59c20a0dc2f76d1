// The arrow cursor's device writer: drawn over saved bytes, erased by
// writing them back. Its stores ignore the raster mode.
#pragma once

#include <stdint.h>

namespace wy700 {

// Draws `rows` rows (1..15) of the arrow with its tip at device pixel
// (x, y), saving the covered bytes in ArrowSave. The caller keeps
// 0 <= x <= 1272 and y + rows <= 400.
void DrawArrow(uint8_t rows, int16_t x, int16_t y);

// Writes the bytes ArrowSave holds back into the frame buffer.
void EraseArrow();

}  // namespace wy700

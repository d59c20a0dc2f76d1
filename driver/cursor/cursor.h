// The tracking cursor: an arrow drawn over saved bytes, or a crosshair of
// two inverted one-pixel bars. Only UpdateCursor shows or hides it; other
// drawing neither hides nor respects a shown cursor.
#pragma once

#include <stdint.h>

namespace wy700 {

// Erases the cursor if it is shown; then, when `show` is not 0, draws it
// at the logical point (x, y) in the current style.
void UpdateCursor(uint8_t show, int16_t x, int16_t y);

// Hides the cursor (in the style it was drawn in), then takes the new
// style (0 = arrow, else crosshair) and crosshair arm length.
void SetCursorStyle(uint8_t style, int16_t size);

}  // namespace wy700

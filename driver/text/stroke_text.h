// Stroke text: strings drawn as relative lines of the stroke font, at any
// integer scale, horizontal or (negative size) stacked vertically.
#pragma once

#include <stdint.h>

#include "text/counted_text.h"

namespace wy700 {

// The marker string: count 0 followed by 0xFF. Given to StrokeText, it asks
// for the alternate glyph of the next stroke character below code 32.
constexpr uint8_t ALT_GLYPH_MARKER_BYTE = 0xFF;

void StrokeText(const CountedText& text, int16_t x, int16_t y, int16_t size);
void StrokeTextRel(const CountedText& text, int16_t deltaX, int16_t deltaY, int16_t size);

}  // namespace wy700

// Stroke text: strings drawn as relative lines of the stroke font, at any
// integer scale, horizontal or (negative size) stacked vertically.
#pragma once

#include <stdint.h>

#include "text/counted_text.h"

namespace wy700 {

// The marker string: count 0 followed by 0xFF. Given to StrokeText, it asks
// for the alternate glyph of the next stroke character below code 32.
constexpr uint8_t ALT_GLYPH_MARKER_BYTE = 0xFF;

bool isAltGlyphMarker(const CountedText& text);

// Draws `text` from the current position at `size` (size 1 at zoom 1 as
// bitmap text, but for a lone blank or control character); afterwards the
// position is back at the start and the alternate request is gone.
void RenderStrokeString(const CountedText& text, int16_t size);

}  // namespace wy700

// Bitmap text: strings in the 8 x 8 font at logical positions, zoom 1 only.
#pragma once

#include <stdint.h>

#include "text/counted_text.h"

namespace wy700 {

// Draws `text` with the bottom-left of its first cell at (curX, curY);
// the current position does not change.
void RenderBitmapString(const CountedText& text);

}  // namespace wy700

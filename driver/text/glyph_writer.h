// PutGlyph: one 8 x 8 character cell at a device position.
#pragma once

#include <stdint.h>

#include "raster/pixel.h"

namespace wy700 {

// PLACEHOLDER until bitmap text lands.
template <class Ink>
void putGlyphWith(uint8_t, int16_t, int16_t) {}

}  // namespace wy700

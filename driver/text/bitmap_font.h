// The 8 x 8 bitmap font: 96 glyphs for the codes 0x20..0x7F in code order,
// eight bytes each. Byte r is pixel row r counted upward (byte 0 is the
// bottom row); bit 7 is the leftmost pixel, a set bit is ink.
#pragma once

#include <stdint.h>

namespace wy700 {

constexpr uint8_t FIRST_GLYPH = 0x20;
constexpr int GLYPH_COUNT = 96;
constexpr int GLYPH_ROWS = 8;

struct BitmapFontTable {
  uint8_t glyph[GLYPH_COUNT][GLYPH_ROWS];
};

extern const BitmapFontTable BitmapFont;

}  // namespace wy700

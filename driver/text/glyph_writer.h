// PutGlyphs: a run of 8 x 8 cells of the bitmap font side by side from a
// device position, each glyph row written a whole frame-buffer byte (or
// two, at a bit offset) at a time by the platform.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"
#include "text/bitmap_font.h"

namespace wy700 {

namespace glyph {

constexpr uint8_t OVERBAR_FLAG = 0x80;
constexpr uint8_t CODE_MASK = 0x7F;
// Rows from the cell's bottom row up to its overbar: the bar of a
// byte-aligned cell lies one row higher than that of a shifted cell.
constexpr int16_t ALIGNED_BAR_RISE = 10;
constexpr int16_t SHIFTED_BAR_RISE = 9;
constexpr uint8_t BAR = 0xFF;
constexpr int16_t LAST_COLUMN = ROW_BYTES - 1;

// The platform's run of glyph cells in one raster mode (fbGlyphRun).
using GlyphRun = uint8_t (*)(uint16_t off, const uint8_t* characters, uint8_t n, const uint8_t* glyphs,
                             uint16_t count, uint8_t shift);

template <platform::FbOp op>
uint8_t glyphRunWith(uint16_t off, const uint8_t* characters, uint8_t n, const uint8_t* glyphs, uint16_t count,
                     uint8_t shift) {
  return platform::fbGlyphRun<op>(off, characters, n, glyphs, count, shift);
}

void putGlyphs(const uint8_t* characters, uint8_t n, int16_t x, int16_t y, GlyphRun run);

}  // namespace glyph

// Draws characters[0..n) side by side, the bottom-left pixel of the first
// cell at device (x, y), each next cell 8 pixels to the right; cells past
// the screen's right edge are not drawn. A character draws the glyph of
// its bits 0..6 (codes below 0x20 draw nothing) and, when bit 7 is set, an
// 8-pixel overbar. Glyph pixels are ink; the cells' background is
// untouched.
template <class Ink>
void putGlyphsWith(const uint8_t* characters, uint8_t n, int16_t x, int16_t y) {
  glyph::putGlyphs(characters, n, x, y, glyph::glyphRunWith<Ink::op>);
}

}  // namespace wy700

// PutGlyph: one 8 x 8 cell of the bitmap font at a device position,
// written a whole frame-buffer byte per glyph row.
#pragma once

#include <stdint.h>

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

// The part of a cell that lies on the device. Glyph byte r goes to device
// row y - r; rows above or below the screen are dropped, and so is a byte
// column left or right of it (a cell may start left of x = 0 or reach past
// x = 1279). Nothing outside the frame buffer is ever addressed.
struct CellSpan {
  int16_t firstRow;  // glyph bytes firstRow..lastRow are on the device
  int16_t lastRow;
  int16_t column;  // byte column of the cell's left part (x >> 3, may be -1)
  uint8_t shift;   // x mod 8
  bool leftOn;     // byte column `column` is on the device
  bool rightOn;    // byte column `column + 1` is (shifted cells only)
};

inline bool columnOnDevice(int16_t column) { return column >= 0 && column <= LAST_COLUMN; }

inline CellSpan cellSpan(int16_t x, int16_t y, int16_t rows) {
  CellSpan s;
  s.firstRow = y > MAX_Y ? static_cast<int16_t>(y - MAX_Y) : 0;
  s.lastRow = y < rows - 1 ? y : static_cast<int16_t>(rows - 1);
  s.column = static_cast<int16_t>(x >> 3);
  s.shift = static_cast<uint8_t>(x & 7);
  s.leftOn = columnOnDevice(s.column);
  s.rightOn = s.shift != 0 && columnOnDevice(static_cast<int16_t>(s.column + 1));
  return s;
}

// Frame-buffer offset of byte column `column` on device row `row`, which
// must be 0..399. For column -1 the offset is never written.
inline uint16_t rowOffset(int16_t row, int16_t column) {
  return static_cast<uint16_t>(RowTable.offset[row] + column);
}

// Aligned path: one byte per row, no shifting.
template <class Ink>
void alignedRows(const uint8_t* bytes, int16_t y, const CellSpan& s) {
  uint16_t off = rowOffset(static_cast<int16_t>(y - s.firstRow), s.column);
  for (int16_t r = s.firstRow; r <= s.lastRow; ++r, off = static_cast<uint16_t>(off - ROW_BYTES)) {
    if (bytes[r] != 0) Ink::apply(off, bytes[r]);
  }
}

// Shifted path: each byte split across two byte columns.
template <class Ink>
void shiftedRows(const uint8_t* bytes, int16_t y, const CellSpan& s) {
  const uint8_t back = static_cast<uint8_t>(8 - s.shift);
  uint16_t off = rowOffset(static_cast<int16_t>(y - s.firstRow), s.column);
  for (int16_t r = s.firstRow; r <= s.lastRow; ++r, off = static_cast<uint16_t>(off - ROW_BYTES)) {
    const uint8_t v = bytes[r];
    if (v == 0) continue;
    if (s.leftOn) Ink::apply(off, static_cast<uint8_t>(v >> s.shift));
    if (s.rightOn) Ink::apply(static_cast<uint16_t>(off + 1), static_cast<uint8_t>(v << back));
  }
}

// A cell wholly above or below the screen has no row on the device; it is
// dropped before any row offset is looked up, so RowTable is only ever
// indexed with rows 0..399.
template <class Ink>
void writeCell(const uint8_t* bytes, int16_t y, const CellSpan& s) {
  if (s.firstRow > s.lastRow) return;
  if (s.shift == 0) {
    if (s.leftOn) alignedRows<Ink>(bytes, y, s);
  } else {
    shiftedRows<Ink>(bytes, y, s);
  }
}

}  // namespace glyph

// Draws the glyph of `character` (bits 0..6; codes below 0x20 draw nothing)
// with its bottom-left pixel at device (x, y), and an 8-pixel overbar when
// bit 7 is set. Glyph pixels are ink; the cell's background is untouched.
template <class Ink>
void putGlyphWith(uint8_t character, int16_t x, int16_t y) {
  const uint8_t code = static_cast<uint8_t>(character & glyph::CODE_MASK);
  if (code < FIRST_GLYPH) return;
  SelectFrameBuffer();
  glyph::writeCell<Ink>(BitmapFont.glyph[code - FIRST_GLYPH], y, glyph::cellSpan(x, y, GLYPH_ROWS));
  if ((character & glyph::OVERBAR_FLAG) == 0) return;
  const int16_t rise = (x & 7) == 0 ? glyph::ALIGNED_BAR_RISE : glyph::SHIFTED_BAR_RISE;
  const int16_t barY = static_cast<int16_t>(y - rise);
  glyph::writeCell<Ink>(&glyph::BAR, barY, glyph::cellSpan(x, barY, 1));
}

}  // namespace wy700

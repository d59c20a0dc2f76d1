// The stroke font: for each of 160 index entries a glyph program, a run of
// StrokeWords ended by a zero word. Entries 0..127 are the main glyphs of
// the codes 0..127, entries 128..159 the alternate glyphs of the symbols
// 0..31.
//
// StrokeWord: bits 0..7 the step in x (signed 8-bit), bits 8..14 the step
// in y (signed 7-bit, y grows downward), bit 15 the pen (1 = draw a line
// along the step, 0 = move). A program starts at the character origin (the
// left end of the baseline) and ends at the next character's origin.
#pragma once

#include <stdint.h>

namespace wy700 {

using StrokeWord = uint16_t;

constexpr int STROKE_FONT_ENTRIES = 160;
constexpr uint8_t SYMBOL_COUNT = 32;
constexpr uint8_t ALTERNATE_ENTRY_BASE = 128;
constexpr StrokeWord STROKE_PEN_DOWN = 0x8000;
constexpr StrokeWord STROKE_END = 0x0000;

// The program of index entry `entry` (0..159).
const StrokeWord* strokeProgram(uint8_t entry);

// The box, in font units from the character origin, that holds every
// point any glyph program passes through.
struct StrokeExtent {
  int8_t minX, maxX, minY, maxY;
};
extern const StrokeExtent StrokeFontExtent;

constexpr bool strokePenDown(StrokeWord w) { return (w & STROKE_PEN_DOWN) != 0; }
constexpr int16_t strokeStepX(StrokeWord w) { return static_cast<int8_t>(w & 0xFF); }
constexpr int16_t strokeStepY(StrokeWord w) {
  const int16_t v = static_cast<int16_t>((w >> 8) & 0x7F);
  return (v & 0x40) != 0 ? static_cast<int16_t>(v - 0x80) : v;
}

}  // namespace wy700

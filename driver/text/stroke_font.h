// The stroke font: for each of 160 index entries a glyph program, a run of
// stroke bytes ended by a zero byte. Entries 0..127 are the main glyphs of
// the codes 0..127, entries 128..159 the alternate glyphs of the symbols
// 0..31.
//
// A step is one byte when it is short: bit 7 the pen (1 = draw a line
// along the step, 0 = move), bits 3..6 the step in y (signed 4-bit, y grows
// downward), bits 0..2 the step in x (signed 3-bit). Any other step is the
// byte 0x80 (a pen-down step of 0, 0, which no program has) followed by two
// bytes: the step in x (signed 8-bit), then the pen in bit 7 and the step
// in y in bits 0..6 (signed 7-bit). Seven steps in ten are short, so the
// programs take about three quarters of the room of two-byte steps. A program
// starts at the character origin (the left end of the baseline) and ends at
// the next character's origin.
#pragma once

#include <stdint.h>

namespace wy700 {

using StrokeByte = uint8_t;

constexpr int STROKE_FONT_ENTRIES = 160;
// One more program after the glyphs: the overbar of a character, a line
// 8 units long 8 units above its origin, ending back at the origin. It is
// not a glyph, so it is no part of the font's extent.
constexpr uint8_t STROKE_OVERBAR_ENTRY = STROKE_FONT_ENTRIES;
constexpr int STROKE_PROGRAMS = STROKE_FONT_ENTRIES + 1;
constexpr uint8_t SYMBOL_COUNT = 32;
constexpr uint8_t ALTERNATE_ENTRY_BASE = 128;
constexpr StrokeByte STROKE_PEN_DOWN = 0x80;
constexpr StrokeByte STROKE_END = 0x00;
constexpr StrokeByte STROKE_LONG = 0x80;

// The program of index entry `entry` (0..159, or the overbar's).
const StrokeByte* strokeProgram(uint8_t entry);

// The box, in font units from the character origin, that holds every
// point any glyph program passes through (the overbar's aside).
struct StrokeExtent {
  int8_t minX, maxX, minY, maxY;
};
extern const StrokeExtent StrokeFontExtent;

// One step of a program, in font units.
struct StrokeStep {
  int16_t x, y;
  bool penDown;
};

// Reads the step at p and moves p past it; false (p left at the end) when
// p is at the program's end.
__attribute__((always_inline)) constexpr inline bool nextStroke(const StrokeByte*& p, StrokeStep& s) {
  const uint8_t b = *p;
  if (b == STROKE_END) return false;
  if (b == STROKE_LONG) {
    s.x = static_cast<int8_t>(p[1]);
    s.y = static_cast<int8_t>(static_cast<uint8_t>(p[2] << 1)) >> 1;
    s.penDown = (p[2] & STROKE_PEN_DOWN) != 0;
    p += 3;
    return true;
  }
  s.x = static_cast<int8_t>(static_cast<uint8_t>(b << 5)) >> 5;
  s.y = static_cast<int8_t>(static_cast<uint8_t>(b << 1)) >> 4;
  s.penDown = (b & STROKE_PEN_DOWN) != 0;
  ++p;
  return true;
}

}  // namespace wy700

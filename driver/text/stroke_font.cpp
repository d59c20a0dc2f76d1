// The glyph programs of the stroke font, written as step lists and encoded
// into stroke bytes by the compiler: the image holds only the finished index
// and bytes.
//
// A step list is "d x,y" (pen down: a line along the step) or "m x,y" (pen
// up: a move), separated by ";". Units are font units before scaling; x
// grows to the right and y downward, so strokes above the baseline have
// negative y. The printable characters keep their strokes within x = 0..4
// and y = -7..+2 (capitals and digits -7..0, lower case up to -4 with
// ascenders to -7, descenders to +2; only the underscore runs to x = 8)
// and end at (8, 0), the comma and the semicolon at (9, 0). Entries with
// the same step list share one program.
#include "text/stroke_font.h"

namespace wy700 {

// Not defined: reaching it while the font is built stops the compiler (a
// malformed step, a step out of range, or a move of 0,0, which would read
// as the end of the program).
void badStrokeStep();

namespace {

// clang-format off

// Codes 0..31, main form: arrows, triangles, chevrons, diamonds, pulses.
constexpr const char* MainSymbols[SYMBOL_COUNT] = {
    /*  0 */ "d 8,0; d -8,-3; d 0,3",
    /*  1 */ "d 8,0; d 0,-3; d -8,3",
    /*  2 */ "d 8,-3; d -8,-3; m 0,3; d 8,0",
    /*  3 */ "m 8,0; d -8,-3; d 8,-3; m 0,3; d -8,0",
    /*  4 */ "m 8,0; d -8,-3; d 8,-3; m 2,0; d 8,3; d -8,3; m 8,-3; d -18,0",
    /*  5 */ "d 8,-3; d -8,-3",
    /*  6 */ "m 8,0; d -8,-3; d 8,-3",
    /*  7 */ "d 6,-6; m -6,0; d 6,6",
    /*  8 */ "d 0,-5; d 1,-1; d 2,0; d 1,1; d 0,5",
    /*  9 */ "m 0,-6; d 6,0; d -3,6; d -3,-6",
    /* 10 */ "d 0,-6; d 6,3; d -6,3",
    /* 11 */ "m 0,-3; d 6,-3; d 0,6; d -6,-3",
    /* 12 */ "d 6,0; m -3,0; d -3,-3; d 3,-3; d 3,3; d -3,3; m -3,-3; d 6,0",
    /* 13 */ "m 0,-6; d 6,0; m -3,6; d -3,-3; d 3,-3; d 3,3; d -3,3; m -3,-3; d 6,0",
    /* 14 */ "m 3,0; d -3,-3; d 3,-3; d 3,3; d -3,3",
    /* 15 */ "m 0,-6; d 6,0; m -3,6; d -3,-3; d 3,-3; d 3,3; d -3,3",
    /* 16 */ "d 6,0; m -3,0; d -3,-3; d 3,-3; d 3,3; d -3,3",
    /* 17 */ "m 0,-6; d 6,0; d 0,6",
    /* 18 */ "d 8,0; d 0,-6; m -6,6; d 0,-6; d 8,0",
    /* 19 */ "d 6,0; d 0,-6; d 6,0; d 0,6; d 6,0",
    /* 20 */ "d 10,0; d -4,-2; d 0,4; d 4,-2",
    /* 21 */ "m 10,0; d -10,0; d 4,-2; d 0,4; d -4,-2",
    /* 22 */ "m 8,0",
    /* 23 */ "m 8,0",
    /* 24 */ "m 8,0",
    /* 25 */ "m 8,0",
    /* 26 */ "m 8,0",
    /* 27 */ "m 8,0",
    /* 28 */ "m 8,0",
    /* 29 */ "m 8,0",
    /* 30 */ "m 8,0",
    /* 31 */ "m 8,0",
};

// Codes 0x20..0x7F.
constexpr const char* PrintableGlyphs[96] = {
    /* 0x20 space */ "m 8,0",
    /* 0x21 !   */ "m 2,-7; d 0,4; m 0,2; d 0,1; m 6,0",
    /* 0x22 "   */ "m 1,-7; d 0,2; m 2,-2; d 0,2; m 5,5",
    /* 0x23 #   */ "m 1,-7; d 0,7; m 2,0; d 0,-7; m 1,2; d -4,0; m 0,3; d 4,0; m 4,2",
    /* 0x24 $   */ "m 4,-6; d -3,0; d -1,1; d 1,1; d 2,1; d 1,1; d -1,1; d -3,0; m 2,-6; d 0,7; m 6,0",
    /* 0x25 %   */ "d 4,-7; m -4,0; d 1,0; d 0,1; d -1,0; d 0,-1; m 4,7; d -1,0; d 0,-1; d 1,0; d 0,1; m 4,0",
    /* 0x26 &   */ "m 4,0; d -4,-4; d 0,-2; d 1,-1; d 1,0; d 1,1; d 0,1; d -3,3; d 0,1; d 1,1; d 1,0; d 2,-2; m 4,2",
    /* 0x27 '   */ "m 2,-7; d 0,2; m 6,5",
    /* 0x28 (   */ "m 3,-7; d -2,2; d 0,3; d 2,2; m 5,0",
    /* 0x29 )   */ "m 1,-7; d 2,2; d 0,3; d -2,2; m 7,0",
    /* 0x2A *   */ "m 2,-6; d 0,4; m 2,-1; d -4,-2; m 0,2; d 4,-2; m 4,5",
    /* 0x2B +   */ "m 2,-5; d 0,4; m -2,-2; d 4,0; m 4,3",
    /* 0x2C ,   */ "m 2,0; d 2,-2; d -1,0; d 0,1; m 6,1",
    /* 0x2D -   */ "m 0,-3; d 4,0; m 4,3",
    /* 0x2E .   */ "m 3,-1; d 1,0; d 0,1; d -1,0; d 0,-1; m 5,1",
    /* 0x2F /   */ "d 4,-7; m 4,7",
    /* 0x30 0   */ "m 0,-1; d 0,-5; d 1,-1; d 2,0; d 1,1; d 0,5; d -1,1; d -2,0; d -1,-1; d 4,-5; m 4,6",
    /* 0x31 1   */ "m 1,-6; d 1,-1; d 0,7; m -1,0; d 2,0; m 5,0",
    /* 0x32 2   */ "m 0,-6; d 1,-1; d 2,0; d 1,1; d 0,2; d -4,4; d 4,0; m 4,0",
    /* 0x33 3   */ "m 0,-7; d 4,0; d -2,3; d 1,0; d 1,1; d 0,2; d -1,1; d -2,0; d -1,-1; m 8,1",
    /* 0x34 4   */ "m 3,0; d 0,-7; d -3,5; d 4,0; m 4,2",
    /* 0x35 5   */ "m 4,-7; d -4,0; d 0,3; d 3,0; d 1,1; d 0,2; d -1,1; d -2,0; d -1,-1; m 8,1",
    /* 0x36 6   */ "m 3,-7; d -2,0; d -1,1; d 0,5; d 1,1; d 2,0; d 1,-1; d 0,-2; d -1,-1; d -3,0; m 8,4",
    /* 0x37 7   */ "m 0,-7; d 4,0; d -3,7; m 7,0",
    /* 0x38 8   */ "m 1,-4; d -1,-1; d 0,-1; d 1,-1; d 2,0; d 1,1; d 0,1; d -1,1; d -2,0; d -1,1; d 0,2; d 1,1; d 2,0; d 1,-1; d 0,-2; d -1,-1; m 5,4",
    /* 0x39 9   */ "m 1,0; d 2,0; d 1,-1; d 0,-5; d -1,-1; d -2,0; d -1,1; d 0,2; d 1,1; d 3,0; m 4,3",
    /* 0x3A :   */ "m 3,-5; d 1,0; d 0,1; d -1,0; d 0,-1; m 0,4; d 1,0; d 0,1; d -1,0; d 0,-1; m 5,1",
    /* 0x3B ;   */ "m 3,-5; d 1,0; d 0,1; d -1,0; d 0,-1; m -1,5; d 2,-2; d -1,0; d 0,1; m 6,1",
    /* 0x3C <   */ "m 4,-6; d -4,3; d 4,3; m 4,0",
    /* 0x3D =   */ "m 0,-4; d 4,0; m 0,2; d -4,0; m 8,2",
    /* 0x3E >   */ "m 0,-6; d 4,3; d -4,3; m 8,0",
    /* 0x3F ?   */ "m 0,-6; d 1,-1; d 2,0; d 1,1; d 0,1; d -2,2; d 0,1; m 0,1; d 0,1; m 6,0",
    /* 0x40 @   */ "m 3,-2; d 0,-3; d -2,0; d 0,3; d 3,0; d 0,-4; d -1,-1; d -2,0; d -1,1; d 0,5; d 1,1; d 3,0; m 4,0",
    /* 0x41 A   */ "d 0,-6; d 1,-1; d 2,0; d 1,1; d 0,6; m 0,-3; d -4,0; m 8,3",
    /* 0x42 B   */ "d 0,-7; d 3,0; d 1,1; d 0,1; d -1,1; d -3,0; m 3,0; d 1,1; d 0,2; d -1,1; d -3,0; m 8,0",
    /* 0x43 C   */ "m 4,-6; d -1,-1; d -2,0; d -1,1; d 0,5; d 1,1; d 2,0; d 1,-1; m 4,1",
    /* 0x44 D   */ "d 0,-7; d 3,0; d 1,1; d 0,5; d -1,1; d -3,0; m 8,0",
    /* 0x45 E   */ "m 4,-7; d -4,0; d 0,7; d 4,0; m -4,-4; d 3,0; m 5,4",
    /* 0x46 F   */ "m 4,-7; d -4,0; d 0,7; m 0,-4; d 3,0; m 5,4",
    /* 0x47 G   */ "m 4,-6; d -1,-1; d -2,0; d -1,1; d 0,5; d 1,1; d 2,0; d 1,-1; d 0,-2; d -2,0; m 6,3",
    /* 0x48 H   */ "d 0,-7; m 4,0; d 0,7; m 0,-4; d -4,0; m 8,4",
    /* 0x49 I   */ "m 1,-7; d 2,0; m -1,0; d 0,7; m -1,0; d 2,0; m 5,0",
    /* 0x4A J   */ "m 2,-7; d 2,0; d 0,6; d -1,1; d -2,0; d -1,-1; m 8,1",
    /* 0x4B K   */ "d 0,-7; m 4,0; d -4,4; m 1,-1; d 3,4; m 4,0",
    /* 0x4C L   */ "m 0,-7; d 0,7; d 4,0; m 4,0",
    /* 0x4D M   */ "d 0,-7; d 2,3; d 2,-3; d 0,7; m 4,0",
    /* 0x4E N   */ "d 0,-7; d 4,7; d 0,-7; m 4,7",
    /* 0x4F O   */ "m 1,0; d -1,-1; d 0,-5; d 1,-1; d 2,0; d 1,1; d 0,5; d -1,1; d -2,0; m 7,0",
    /* 0x50 P   */ "d 0,-7; d 3,0; d 1,1; d 0,2; d -1,1; d -3,0; m 8,3",
    /* 0x51 Q   */ "m 1,0; d -1,-1; d 0,-5; d 1,-1; d 2,0; d 1,1; d 0,5; d -1,1; d -2,0; m 1,-2; d 2,2; m 4,0",
    /* 0x52 R   */ "d 0,-7; d 3,0; d 1,1; d 0,2; d -1,1; d -3,0; m 2,0; d 2,3; m 4,0",
    /* 0x53 S   */ "m 4,-6; d -1,-1; d -2,0; d -1,1; d 0,1; d 1,1; d 2,0; d 1,1; d 0,2; d -1,1; d -2,0; d -1,-1; m 8,1",
    /* 0x54 T   */ "m 0,-7; d 4,0; m -2,0; d 0,7; m 6,0",
    /* 0x55 U   */ "m 0,-7; d 0,6; d 1,1; d 2,0; d 1,-1; d 0,-6; m 4,7",
    /* 0x56 V   */ "m 0,-7; d 2,7; d 2,-7; m 4,7",
    /* 0x57 W   */ "m 0,-7; d 1,7; d 1,-4; d 1,4; d 1,-7; m 4,7",
    /* 0x58 X   */ "m 0,-7; d 4,7; m -4,0; d 4,-7; m 4,7",
    /* 0x59 Y   */ "m 0,-7; d 2,3; d 2,-3; m -2,3; d 0,4; m 6,0",
    /* 0x5A Z   */ "m 0,-7; d 4,0; d -4,7; d 4,0; m 4,0",
    /* 0x5B [   */ "m 3,-7; d -2,0; d 0,7; d 2,0; m 5,0",
    /* 0x5C backslash */ "m 0,-7; d 4,7; m 4,0",
    /* 0x5D ]   */ "m 1,-7; d 2,0; d 0,7; d -2,0; m 7,0",
    /* 0x5E ^   */ "m 0,-4; d 2,-3; d 2,3; m 4,4",
    /* 0x5F _   */ "d 8,0",
    /* 0x60 `   */ "m 1,-7; d 2,2; m 5,5",
    /* 0x61 a   */ "m 1,-4; d 2,0; d 1,1; d 0,3; d -3,0; d -1,-1; d 1,-1; d 3,0; m 4,2",
    /* 0x62 b   */ "m 0,-7; d 0,7; d 3,0; d 1,-1; d 0,-2; d -1,-1; d -3,0; m 8,4",
    /* 0x63 c   */ "m 4,-4; d -3,0; d -1,1; d 0,2; d 1,1; d 3,0; m 4,0",
    /* 0x64 d   */ "m 4,-7; d 0,7; d -3,0; d -1,-1; d 0,-2; d 1,-1; d 3,0; m 4,4",
    /* 0x65 e   */ "m 0,-2; d 4,0; d 0,-1; d -1,-1; d -2,0; d -1,1; d 0,2; d 1,1; d 3,0; m 4,0",
    /* 0x66 f   */ "m 4,-6; d -1,-1; d -1,0; d -1,1; d 0,6; m -1,-4; d 3,0; m 5,4",
    /* 0x67 g   */ "m 4,0; d -3,0; d -1,-1; d 0,-2; d 1,-1; d 3,0; d 0,5; d -1,1; d -2,0; d -1,-1; m 8,-1",
    /* 0x68 h   */ "d 0,-7; m 0,4; d 1,-1; d 2,0; d 1,1; d 0,3; m 4,0",
    /* 0x69 i   */ "m 2,-4; d 0,4; m 0,-6; d 0,-1; m 6,7",
    /* 0x6A j   */ "m 3,-4; d 0,5; d -1,1; d -1,0; d -1,-1; m 3,-7; d 0,-1; m 5,7",
    /* 0x6B k   */ "d 0,-7; m 4,3; d -4,2; m 2,-1; d 2,3; m 4,0",
    /* 0x6C l   */ "m 1,-7; d 1,0; d 0,6; d 1,1; m 5,0",
    /* 0x6D m   */ "d 0,-4; d 1,0; d 1,1; d 0,3; m 0,-3; d 1,-1; d 1,1; d 0,3; m 4,0",
    /* 0x6E n   */ "d 0,-4; m 0,1; d 1,-1; d 2,0; d 1,1; d 0,3; m 4,0",
    /* 0x6F o   */ "m 1,0; d -1,-1; d 0,-2; d 1,-1; d 2,0; d 1,1; d 0,2; d -1,1; d -2,0; m 7,0",
    /* 0x70 p   */ "m 0,2; d 0,-6; d 3,0; d 1,1; d 0,2; d -1,1; d -3,0; m 8,0",
    /* 0x71 q   */ "m 4,2; d 0,-6; d -3,0; d -1,1; d 0,2; d 1,1; d 3,0; m 4,0",
    /* 0x72 r   */ "d 0,-4; m 0,2; d 2,-2; d 2,0; m 4,4",
    /* 0x73 s   */ "m 4,-4; d -3,0; d -1,1; d 1,1; d 2,0; d 1,1; d -1,1; d -3,0; m 8,0",
    /* 0x74 t   */ "m 1,-6; d 0,5; d 1,1; d 1,0; d 1,-1; m -4,-3; d 3,0; m 5,4",
    /* 0x75 u   */ "m 0,-4; d 0,3; d 1,1; d 2,0; d 1,-1; m 0,-3; d 0,4; m 4,0",
    /* 0x76 v   */ "m 0,-4; d 2,4; d 2,-4; m 4,4",
    /* 0x77 w   */ "m 0,-4; d 1,4; d 1,-3; d 1,3; d 1,-4; m 4,4",
    /* 0x78 x   */ "m 0,-4; d 4,4; m -4,0; d 4,-4; m 4,4",
    /* 0x79 y   */ "m 0,-4; d 2,4; m 2,-4; d -3,6; m 7,-2",
    /* 0x7A z   */ "m 0,-4; d 4,0; d -4,4; d 4,0; m 4,0",
    /* 0x7B {   */ "m 3,-7; d -1,1; d 0,1; d -1,1; d 0,1; d 1,1; d 0,1; d 1,1; m 5,0",
    /* 0x7C |   */ "m 2,-7; d 0,7; m 6,0",
    /* 0x7D }   */ "m 1,-7; d 1,1; d 0,1; d 1,1; d 0,1; d -1,1; d 0,1; d -1,1; m 7,0",
    /* 0x7E ~   */ "m 0,-3; d 1,-1; d 1,1; d 1,1; d 1,-1; m 4,3",
    /* 0x7F block (square spiral) */ "d 0,-7; d 6,0; d 0,7; d -5,0; d 0,-6; d 4,0; d 0,5; d -3,0; d 0,-4; d 2,0; d 0,3; d -1,0; d 0,-2; m 5,4",
};

// Codes 0..31, alternate form (entries 128..159): larger symbols, and the
// mathematical signs of codes 22..26.
constexpr const char* AlternateSymbols[SYMBOL_COUNT] = {
    /*  0 */ "d 12,0; d -12,-6; d 0,6",
    /*  1 */ "d 12,0; d 0,-6; d -12,6",
    /*  2 */ "d 12,-4; d -12,-4; m 0,4; d 12,0",
    /*  3 */ "m 12,0; d -12,-4; d 12,-4; m 0,4; d -12,0",
    /*  4 */ "m 12,0; d -12,-4; d 12,-4; m 2,0; d 12,4; d -12,4; m 12,-4; d -26,0",
    /*  5 */ "d 12,-4; d -12,-4",
    /*  6 */ "m 12,0; d -12,-4; d 12,-4",
    /*  7 */ "d 8,-8; m -8,0; d 8,8",
    /*  8 */ "d 0,-6; d 2,-2; d 2,0; d 2,2; d 0,6",
    /*  9 */ "m 0,-8; d 8,0; d -4,8; d -4,-8",
    /* 10 */ "d 0,-8; d 8,4; d -8,4",
    /* 11 */ "m 0,-4; d 8,-4; d 0,8; d -8,-4",
    /* 12 */ "d 8,0; m -4,0; d -4,-4; d 4,-4; d 4,4; d -4,4; m -4,-4; d 8,0",
    /* 13 */ "m 0,-8; d 8,0; m -4,8; d -4,-4; d 4,-4; d 4,4; d -4,4; m -4,-4; d 8,0",
    /* 14 */ "m 4,0; d -4,-4; d 4,-4; d 4,4; d -4,4",
    /* 15 */ "m 0,-8; d 8,0; m -4,8; d -4,-4; d 4,-4; d 4,4; d -4,4",
    /* 16 */ "d 8,0; m -4,0; d -4,-4; d 4,-4; d 4,4; d -4,4",
    /* 17 */ "m 0,-8; d 8,0; d 0,8",
    /* 18 */ "d 12,0; d 0,-8; m -8,8; d 0,-8; d 12,0",
    /* 19 */ "d 8,0; d 0,-8; d 8,0; d 0,8; d 8,0",
    /* 20 */ "d 12,0; d -6,-2; d 0,4; d 6,-2",
    /* 21 */ "m 12,0; d -12,0; d 6,-2; d 0,4; d -6,-2",
    /* 22 */ "m 0,-1; d 4,0; m 0,-1; d -4,-2; d 4,-2",
    /* 23 */ "m 0,-1; d 4,0; m -4,-1; d 4,-2; d -4,-2",
    /* 24 */ "m 0,-2; d 6,0; m 0,-2; d -6,0; m 5,-2; d -4,6",
    /* 25 */ "m 7,-1; d 0,1; d -7,0; d 3,-3; d -3,-3; d 7,0; d 0,1",
    /* 26 */ "m 2,0; d 0,-6; m -2,0; d 7,0; d -2,0; d 0,6",
    /* 27 */ "m 8,0",
    /* 28 */ "m 8,0",
    /* 29 */ "m 8,0",
    /* 30 */ "m 8,0",
    /* 31 */ "m 8,0",
};

// clang-format on

constexpr const char* OverbarSteps = "m 0,-8; d 8,0; m -8,8";

constexpr const char* entrySource(int entry) {
  if (entry == STROKE_OVERBAR_ENTRY) return OverbarSteps;
  if (entry < SYMBOL_COUNT) return MainSymbols[entry];
  if (entry < ALTERNATE_ENTRY_BASE) return PrintableGlyphs[entry - SYMBOL_COUNT];
  return AlternateSymbols[entry - ALTERNATE_ENTRY_BASE];
}

// Reads the step lists one step at a time.
struct StepReader {
  const char* p;

  constexpr void skipSpace() {
    while (*p == ' ') ++p;
  }
  constexpr bool atEnd() {
    skipSpace();
    return *p == 0;
  }
  constexpr int number() {
    skipSpace();
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    if (*p < '0' || *p > '9') badStrokeStep();
    int v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    return negative ? -v : v;
  }
  constexpr void expect(char c) {
    skipSpace();
    if (*p != c) badStrokeStep();
    ++p;
  }
  constexpr StrokeStep step() {
    skipSpace();
    const char pen = *p++;
    if (pen != 'd' && pen != 'm') badStrokeStep();
    const int x = number();
    expect(',');
    const int y = number();
    if (!atEnd()) expect(';');
    if (x < -128 || x > 127 || y < -64 || y > 63) badStrokeStep();
    if (pen == 'm' && x == 0 && y == 0) badStrokeStep();
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), pen == 'd'};
  }
};

// A step fits one byte when x is in -4..3 and y in -8..7, and is not the
// pen-down 0, 0 that marks a long step.
constexpr bool isShort(const StrokeStep& s) {
  return s.x >= -4 && s.x <= 3 && s.y >= -8 && s.y <= 7 && !(s.x == 0 && s.y == 0);
}

constexpr int stepBytes(const StrokeStep& s) { return isShort(s) ? 1 : 3; }

// Writes the step's bytes at out[next] and returns the index after them.
constexpr int putStep(StrokeByte* out, int next, const StrokeStep& s) {
  const uint8_t pen = s.penDown ? STROKE_PEN_DOWN : 0;
  if (isShort(s)) {
    out[next++] = static_cast<StrokeByte>(pen | ((s.y & 0xF) << 3) | (s.x & 0x7));
    return next;
  }
  out[next++] = STROKE_LONG;
  out[next++] = static_cast<StrokeByte>(s.x & 0xFF);
  out[next++] = static_cast<StrokeByte>(pen | (s.y & 0x7F));
  return next;
}

constexpr bool sameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// The first entry with the same step list as `entry`.
constexpr int sharedWith(int entry) {
  for (int e = 0; e < entry; ++e)
    if (sameText(entrySource(e), entrySource(entry))) return e;
  return entry;
}

constexpr int programBytes(const char* steps) {
  StepReader r{steps};
  int n = 1;  // the end byte
  while (!r.atEnd()) n += stepBytes(r.step());
  return n;
}

constexpr int totalBytes() {
  int n = 0;
  for (int e = 0; e < STROKE_PROGRAMS; ++e)
    if (sharedWith(e) == e) n += programBytes(entrySource(e));
  return n;
}

constexpr int PROGRAM_BYTES = totalBytes();

struct StrokeFontTable {
  uint16_t start[STROKE_PROGRAMS];  // first byte of each entry's program
  StrokeByte bytes[PROGRAM_BYTES];
};

constexpr StrokeFontTable buildStrokeFont() {
  StrokeFontTable font{};
  int next = 0;
  for (int e = 0; e < STROKE_PROGRAMS; ++e) {
    const int shared = sharedWith(e);
    if (shared != e) {
      font.start[e] = font.start[shared];
      continue;
    }
    font.start[e] = static_cast<uint16_t>(next);
    StepReader r{entrySource(e)};
    while (!r.atEnd()) next = putStep(font.bytes, next, r.step());
    font.bytes[next++] = STROKE_END;
  }
  return font;
}

constexpr StrokeFontTable StrokeFont = buildStrokeFont();

// The encoding, checked against bytes written out by hand (short steps
// and the long last move of each) ...
constexpr bool programIs(int entry, const StrokeByte* expected, int n) {
  for (int i = 0; i < n; ++i)
    if (StrokeFont.bytes[StrokeFont.start[entry] + i] != expected[i]) return false;
  return true;
}
constexpr StrokeByte CapitalA[] = {0xD0, 0xF9, 0x82, 0x89, 0xB0, 0x68, 0x84, 0x80, 0x08, 0x03, 0x00};
constexpr StrokeByte Comma[] = {0x02, 0xF2, 0x87, 0x88, 0x80, 0x06, 0x01, 0x00};
static_assert(programIs('A', CapitalA, 11));
static_assert(programIs(',', Comma, 8));

// ... and every program read back step by step against its step list.
constexpr bool readsBack(int entry) {
  StepReader r{entrySource(entry)};
  const StrokeByte* p = &StrokeFont.bytes[StrokeFont.start[entry]];
  StrokeStep s{};
  while (!r.atEnd()) {
    const StrokeStep want = r.step();
    if (!nextStroke(p, s) || s.x != want.x || s.y != want.y || s.penDown != want.penDown) return false;
  }
  return !nextStroke(p, s);
}
constexpr bool everyProgramReadsBack() {
  for (int e = 0; e < STROKE_PROGRAMS; ++e)
    if (!readsBack(e)) return false;
  return true;
}
static_assert(everyProgramReadsBack());
constexpr StrokeExtent extentOfFont() {
  StrokeExtent box{0, 0, 0, 0};
  for (int e = 0; e < STROKE_FONT_ENTRIES; ++e) {
    int x = 0, y = 0;
    const StrokeByte* p = &StrokeFont.bytes[StrokeFont.start[e]];
    for (StrokeStep s{}; nextStroke(p, s);) {
      x += s.x;
      y += s.y;
      if (x < box.minX) box.minX = static_cast<int8_t>(x);
      if (x > box.maxX) box.maxX = static_cast<int8_t>(x);
      if (y < box.minY) box.minY = static_cast<int8_t>(y);
      if (y > box.maxY) box.maxY = static_cast<int8_t>(y);
    }
  }
  return box;
}

}  // namespace

constexpr StrokeExtent StrokeFontExtent = extentOfFont();

const StrokeByte* strokeProgram(uint8_t entry) { return &StrokeFont.bytes[StrokeFont.start[entry]]; }

}  // namespace wy700

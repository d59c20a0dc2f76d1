// The stroke font, read back through StrokeText with the screen as window
// at zoom 1: the tabled programs exactly, and every printable program's
// bounds and advance. A program's advance shows as the position of an
// underscore drawn after it in the same string.
#include <map>

#include "tests/text_test.h"

namespace wy700::testing {
namespace {

// Index is the character code. In each list "d x,y" draws a line by that offset and "m x,y" moves
// without drawing, in units that the size multiplies; negative y is up. Where the steps end is
// where the next character starts, and that need not be on the baseline: entry 5, "d 8,-3; d
// -8,-3", ends 6 units above its own origin. Entries 22 to 31 draw nothing and only advance 8
// units.
const char* const kMainSymbols[32] = {
    "d 8,0; d -8,-3; d 0,3",
    "d 8,0; d 0,-3; d -8,3",
    "d 8,-3; d -8,-3; m 0,3; d 8,0",
    "m 8,0; d -8,-3; d 8,-3; m 0,3; d -8,0",
    "m 8,0; d -8,-3; d 8,-3; m 2,0; d 8,3; d -8,3; m 8,-3; d -18,0",
    "d 8,-3; d -8,-3",
    "m 8,0; d -8,-3; d 8,-3",
    "d 6,-6; m -6,0; d 6,6",
    "d 0,-5; d 1,-1; d 2,0; d 1,1; d 0,5",
    "m 0,-6; d 6,0; d -3,6; d -3,-6",
    "d 0,-6; d 6,3; d -6,3",
    "m 0,-3; d 6,-3; d 0,6; d -6,-3",
    "d 6,0; m -3,0; d -3,-3; d 3,-3; d 3,3; d -3,3; m -3,-3; d 6,0",
    "m 0,-6; d 6,0; m -3,6; d -3,-3; d 3,-3; d 3,3; d -3,3; m -3,-3; d 6,0",
    "m 3,0; d -3,-3; d 3,-3; d 3,3; d -3,3",
    "m 0,-6; d 6,0; m -3,6; d -3,-3; d 3,-3; d 3,3; d -3,3",
    "d 6,0; m -3,0; d -3,-3; d 3,-3; d 3,3; d -3,3",
    "m 0,-6; d 6,0; d 0,6",
    "d 8,0; d 0,-6; m -6,6; d 0,-6; d 8,0",
    "d 6,0; d 0,-6; d 6,0; d 0,6; d 6,0",
    "d 10,0; d -4,-2; d 0,4; d 4,-2",
    "m 10,0; d -10,0; d 4,-2; d 0,4; d -4,-2",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
};

// Same indexing and notation, for the forms the marker selects. They are mostly larger: entry 0
// spans 12 by 6 units where the main one spans 8 by 3. Entries 22 to 26 have strokes here although
// their main forms are blank, so the two tables can't be derived from each other by scaling.
const char* const kAlternateSymbols[32] = {
    "d 12,0; d -12,-6; d 0,6",
    "d 12,0; d 0,-6; d -12,6",
    "d 12,-4; d -12,-4; m 0,4; d 12,0",
    "m 12,0; d -12,-4; d 12,-4; m 0,4; d -12,0",
    "m 12,0; d -12,-4; d 12,-4; m 2,0; d 12,4; d -12,4; m 12,-4; d -26,0",
    "d 12,-4; d -12,-4",
    "m 12,0; d -12,-4; d 12,-4",
    "d 8,-8; m -8,0; d 8,8",
    "d 0,-6; d 2,-2; d 2,0; d 2,2; d 0,6",
    "m 0,-8; d 8,0; d -4,8; d -4,-8",
    "d 0,-8; d 8,4; d -8,4",
    "m 0,-4; d 8,-4; d 0,8; d -8,-4",
    "d 8,0; m -4,0; d -4,-4; d 4,-4; d 4,4; d -4,4; m -4,-4; d 8,0",
    "m 0,-8; d 8,0; m -4,8; d -4,-4; d 4,-4; d 4,4; d -4,4; m -4,-4; d 8,0",
    "m 4,0; d -4,-4; d 4,-4; d 4,4; d -4,4",
    "m 0,-8; d 8,0; m -4,8; d -4,-4; d 4,-4; d 4,4; d -4,4",
    "d 8,0; m -4,0; d -4,-4; d 4,-4; d 4,4; d -4,4",
    "m 0,-8; d 8,0; d 0,8",
    "d 12,0; d 0,-8; m -8,8; d 0,-8; d 12,0",
    "d 8,0; d 0,-8; d 8,0; d 0,8; d 8,0",
    "d 12,0; d -6,-2; d 0,4; d 6,-2",
    "m 12,0; d -12,0; d 6,-2; d 0,4; d -6,-2",
    "m 0,-1; d 4,0; m 0,-1; d -4,-2; d 4,-2",
    "m 0,-1; d 4,0; m -4,-1; d 4,-2; d -4,-2",
    "m 0,-2; d 6,0; m 0,-2; d -6,0; m 5,-2; d -4,6",
    "m 7,-1; d 0,1; d -7,0; d 3,-3; d -3,-3; d 7,0; d 0,1",
    "m 2,0; d 0,-6; m -2,0; d 7,0; d -2,0; d 0,6",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
    "m 8,0",
};

struct Example {
  char code;
  const char* steps;
};
// The closing move is part of each program, since it carries the pen to the next origin. For 'A'
// the x offsets add up to 8 and the y offsets to 0; for the comma they add up to 9 and 0.
const Example kExamples[] = {
    {'A', "d 0,-6; d 1,-1; d 2,0; d 1,1; d 0,6; m 0,-3; d -4,0; m 8,3"},
    {'L', "m 0,-7; d 0,7; d 4,0; m 4,0"},
    {'_', "d 8,0"},
    {' ', "m 8,0"},
    {',', "m 2,0; d 2,-2; d -1,0; d 0,1; m 6,1"},
    {'\x7F',
     "d 0,-7; d 6,0; d 0,7; d -5,0; d 0,-6; d 4,0; d 0,5; d -3,0; d 0,-4; d 2,0; d 0,3; d -1,0; d 0,-2; m "
     "5,4"},
};

class StrokeFontTest : public TextTest {
 protected:
  // Origin of the first character, far enough from the screen edges that no stroke is clipped at
  // the sizes used here.
  static constexpr int kX = 300, kY = 200;

  // The pixels of `code` followed by an underscore, as StrokeText draws them.
  PixelSet withUnderscore(char code, int size, bool alternate) {
    clearScreen();
    // The request must directly precede the string, because the next stroke call consumes it. It
    // affects only the first character, so the underscore keeps its normal form.
    if (alternate) markerViaStrokeText();
    // The braces build a two-character string, so code 0 stays a real character instead of ending
    // the text. Sizes above 1 keep the call on the stroke path; at size 1 and zoom 1 this pair
    // would be drawn as bitmap text.
    strokeText(std::string{code, '_'}, kX, kY, size);
    return drawn();
  }
  // The same from the step list: the program, then the underscore's line.
  static PixelSet expectedWithUnderscore(const std::string& steps, int size) {
    // The underscore continues from wherever the program left the pen. For main entry 5 at size 2
    // that is (300, 188), so its line runs to x = 316 at that height.
    return drawSteps(steps + "; d 8,0", kX, kY, size).pixels;
  }
};

TEST_P(StrokeFontTest, SymbolsAreTheTabledPrograms) {
  for (int code = 0; code < 32; ++code) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(samePixels(withUnderscore(static_cast<char>(code), 2, false),
                           expectedWithUnderscore(kMainSymbols[code], 2)))
        << "main";
    EXPECT_TRUE(samePixels(withUnderscore(static_cast<char>(code), 2, true),
                           expectedWithUnderscore(kAlternateSymbols[code], 2)))
        << "alternate";
  }
}

TEST_P(StrokeFontTest, ExamplesAreTheTabledPrograms) {
  for (const Example& e : kExamples) {
    // The mask turns the char into an int, so the trace shows a hex number rather than the
    // character itself.
    SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << (e.code & 0xFF));
    EXPECT_TRUE(samePixels(withUnderscore(e.code, 2, false), expectedWithUnderscore(e.steps, 2)));
  }
}

struct Box {
  // Inverted start values, so the first pixel replaces all four. An empty set leaves the box
  // inverted.
  int xMin = 1 << 30, yMin = 1 << 30, xMax = -(1 << 30), yMax = -(1 << 30);
};
Box boxOf(const PixelSet& pixels) {
  Box b;
  for (const Pixel& p : pixels) {
    b.xMin = std::min(b.xMin, p.first);
    b.xMax = std::max(b.xMax, p.first);
    b.yMin = std::min(b.yMin, p.second);
    b.yMax = std::max(b.yMax, p.second);
  }
  return b;
}

TEST_P(StrokeFontTest, PrintableProgramsStayInTheirBoxAndAdvance) {
  const int s = 3;
  // Space is left out because it has no pixels to bound, and 0x7F because its outline is 6 units
  // wide.
  for (int code = 0x21; code <= 0x7E; ++code) {
    const char ch = static_cast<char>(code);
    SCOPED_TRACE(::testing::Message() << "'" << ch << "'");
    clearScreen();
    strokeText(std::string(1, ch), kX, kY, s);
    const PixelSet glyph = drawn();
    // Stops the test here, as the bounds of an empty glyph would mean nothing.
    ASSERT_FALSE(glyph.empty());
    const Box b = boxOf(glyph);
    // At size 3 the limits are x 300 to 312 (324 for the underscore) and y 179 to 206.
    const int width = ch == '_' ? 8 : 4;
    EXPECT_GE(b.xMin, kX);
    EXPECT_LE(b.xMax, kX + width * s);
    EXPECT_GE(b.yMin, kY - 7 * s);
    EXPECT_LE(b.yMax, kY + 2 * s);
    // The next character starts 8 units on (9 after the comma and the
    // semicolon), on the baseline.
    const int advance = (ch == ',' || ch == ';') ? 9 : 8;
    // A union, so pixels shared by glyph and underscore count once. The line starts at x = 324, or
    // 327 after the 9-unit advance.
    PixelSet want = glyph;
    for (const Pixel& p : lineWalk(kX + advance * s, kY, kX + (advance + 8) * s, kY)) want.insert(p);
    EXPECT_TRUE(samePixels(withUnderscore(ch, s, false), want)) << "advance";
  }
}

TEST_P(StrokeFontTest, CapitalsDigitsAndSmallLettersKeepTheirHeights) {
  const int s = 2;
  // Draws the character alone on a cleared screen, so the box can't include strokes of the one
  // before.
  auto box = [&](char ch) {
    clearScreen();
    strokeText(std::string(1, ch), kX, kY, s);
    return boxOf(drawn());
  };
  for (char ch : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    SCOPED_TRACE(std::string(1, ch));
    const Box b = box(ch);
    EXPECT_EQ(b.yMin, kY - 7 * s);
    EXPECT_EQ(b.yMax, kY);
  }
  // The letters i, j and t are left out along with the tall ones. At size 2 the expected top is y
  // = 192, against 186 for capitals.
  for (char ch : std::string("acegmnopqrsuvwxyz")) {
    SCOPED_TRACE(std::string(1, ch));
    EXPECT_EQ(box(ch).yMin, kY - 4 * s);
  }
  for (char ch : std::string("bdfhkl")) {
    SCOPED_TRACE(std::string(1, ch));
    EXPECT_EQ(box(ch).yMin, kY - 7 * s);
  }
  for (char ch : std::string("gjpqy")) {
    SCOPED_TRACE(std::string(1, ch));
    EXPECT_EQ(box(ch).yMax, kY + 2 * s);
  }
  // Covers punctuation too: apart from the five letters with descenders, nothing may reach below y
  // = 200.
  for (int code = 0x21; code <= 0x7E; ++code) {
    const char ch = static_cast<char>(code);
    if (std::string("gjpqy").find(ch) != std::string::npos) continue;
    SCOPED_TRACE(std::string(1, ch));
    EXPECT_LE(box(ch).yMax, kY);
  }
}

TEST_P(StrokeFontTest, PrintableGlyphsDifferFromEachOther) {
  std::map<PixelSet, int> seen;
  for (int code = 0x21; code <= 0x7F; ++code) {
    clearScreen();
    strokeText(std::string(1, static_cast<char>(code)), kX, kY, 2);
    // The pixel set itself is the key. On a duplicate, emplace keeps the earlier entry, so the
    // message can name both codes.
    const auto [it, fresh] = seen.emplace(drawn(), code);
    EXPECT_TRUE(fresh) << "0x" << std::hex << code << " looks like 0x" << it->second;
  }
}

WY700_HOST_TESTS(StrokeFontTest);

}  // namespace
}  // namespace wy700::testing

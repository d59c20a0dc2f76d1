// Bitmap text: clipping of whole strings and single cells, the device
// mapping at zoom 1, the current position, the C-string conversion into
// the shared TextBuffer, and host strings at the end of their segment.
#include <map>

#include "tests/text_test.h"

namespace wy700::testing {
namespace {

class BitmapTextTest : public TextTest {
 protected:
  // The glyph picture of one character, drawn alone at an aligned cell with
  // the screen as window.
  std::string glyphOf(char ch) {
    fullScreenWindow();
    clearScreen();
    bitmapText(std::string(1, ch), 800, 300);
    const std::string g = cell(800, 300);
    clearScreen();
    return g;
  }
};

// Which characters of a string appear, by logical cell position.
struct ClipCase {
  const char* what;
  int xMin, yMin, xMax, yMax;  // clip window, origin (0, 0)
  int x, y;
  const char* text;
  std::vector<int> drawn;  // indices of the characters drawn
};

TEST_P(BitmapTextTest, WindowClipsWholeStringsAndSingleCells) {
  const ClipCase cases[] = {
      {"inside", 0, 0, 1279, 399, 16, 20, "ABC", {0, 1, 2}},
      {"cells left of the window are skipped", 100, 0, 1279, 399, 84, 20, "ABCDE", {2, 3, 4}},
      {"a cell needs one pixel more than its width",
       0,
       0,
       63,
       399,
       0,
       20,
       "ABCDEFGHIJ",
       {0, 1, 2, 3, 4, 5, 6}},
      {"the cell that does not fit ends the string", 0, 0, 40, 399, 24, 20, "ABC", {0, 1}},
      {"wholly left of the window", 100, 0, 1279, 399, 0, 20, "ABCDEFGHIJKL", {}},
      {"ends on the window's edge, no cell inside", 100, 0, 1279, 399, 4, 20, "ABCDEFGHIJKL", {}},
      {"starts right of the window", 0, 0, 99, 399, 100, 20, "ABC", {}},
      {"top row on the window's edge", 0, 13, 1279, 399, 0, 20, "AB", {0, 1}},
      {"top row above the window", 0, 14, 1279, 399, 0, 20, "AB", {}},
      {"bottom row on the window's edge", 0, 0, 1279, 20, 0, 20, "AB", {0, 1}},
      {"bottom row below the window", 0, 0, 1279, 19, 0, 20, "AB", {}},
      {"right screen edge: 1271 fits", 0, 0, 1279, 399, 1271, 20, "A", {0}},
      {"right screen edge: 1272 does not", 0, 0, 1279, 399, 1272, 20, "A", {}},
  };
  std::map<char, std::string> glyph;
  for (char ch : std::string("ABCDEFGHIJKL")) glyph[ch] = glyphOf(ch);
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    clearScreen();
    window(c.xMin, c.yMin, c.xMax, c.yMax);
    bitmapText(c.text, c.x, c.y);
    int expectedPixels = 0;
    for (int i : c.drawn) {
      const std::string& g = glyph[c.text[i]];
      EXPECT_EQ(cell(c.x + 8 * i - c.xMin, c.y - c.yMin), g) << "character " << i;
      expectedPixels += static_cast<int>(std::count(g.begin(), g.end(), '#'));
    }
    EXPECT_EQ(setPixels(), expectedPixels);
  }
}

TEST_P(BitmapTextTest, CellsMapThroughTheWindowMinimumAndTheOrigin) {
  const std::string H = glyphOf('H'), i = glyphOf('i');
  window(100, 50, 739, 249);
  origin(10, 20);
  bitmapText("Hi", 108, 60);  // device (18, 30)
  EXPECT_EQ(cell(18, 30), H);
  EXPECT_EQ(cell(26, 30), i);
  EXPECT_EQ(setPixels(), setPixelsIn(18, 23, 33, 30));
}

TEST_P(BitmapTextTest, StringsPastTheEndOfTheCoordinateRangeStopThere) {
  // Cells end at 32767 at most: the ones that fit are drawn, the rest is
  // cut, nothing wraps round to the left.
  std::vector<std::string> glyphs;
  for (char ch : std::string("ABCDEFGH")) glyphs.push_back(glyphOf(ch));
  window(32000, 0, 32767, 399);
  bitmapText("ABCDEFGHIJKLMNOPQRST", 32700, 20);  // device x = 700
  for (int k = 0; k < 8; ++k) EXPECT_EQ(cell(700 + 8 * k, 20), glyphs[k]) << k;
  EXPECT_EQ(setPixels(), setPixelsIn(700, 13, 763, 20));
}

// A window wider or taller than 65,535 device rows with the origin pushed
// off the screen: the text's device position lies past 32767 and is held
// there like every mapped point, so nothing comes back onto the screen —
// the same as a line drawn through the same point.
struct FarCase {
  const char* what;
  int xMin, yMin, xMax, yMax, originX, originY;
  int x, y;
};

TEST_P(BitmapTextTest, PositionsPastTheDeviceRangeNeverWrapOntoTheScreen) {
  const FarCase cases[] = {
      {"below the screen", 0, -32768, 1279, 32767, 0, 101, 0, 32767},
      {"right of the screen", -32768, 0, 32767, 399, 101, 0, 32700, 20},
  };
  for (const FarCase& c : cases) {
    SCOPED_TRACE(c.what);
    clearScreen();
    window(c.xMin, c.yMin, c.xMax, c.yMax);
    origin(c.originX, c.originY);
    h().call("DrawLine", {w16(c.x), w16(c.y), w16(c.x), w16(c.y)});
    EXPECT_EQ(setPixels(), 0) << "DrawLine";
    bitmapText("WRAP", c.x, c.y);
    EXPECT_EQ(setPixels(), 0) << "BitmapText";
    strokeText("WRAP", c.x, c.y, 1);
    EXPECT_EQ(setPixels(), 0) << "StrokeText at size 1";
  }
}

TEST_P(BitmapTextTest, NothingAtOtherZoomsButThePositionIsSet) {
  zoom(2);
  bitmapText("ABC", 40, 30);
  bitmapTextC(10, std::string("ABC\0", 4), 40, 30);
  EXPECT_EQ(setPixels(), 0);
  zoom(1);
  EXPECT_TRUE(positionIs(40, 30));
}

TEST_P(BitmapTextTest, EmptyStringDrawsNothing) {
  bitmapText("", 40, 30);
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(40, 30));
}

TEST_P(BitmapTextTest, AbsoluteFormsSetThePositionRelativeFormsMoveIt) {
  const std::string A = glyphOf('A');
  bitmapText("AB", 40, 30);
  EXPECT_TRUE(positionIs(40, 30));
  bitmapTextRel("AB", 16, 20);
  EXPECT_EQ(cell(56, 50), A);
  EXPECT_TRUE(positionIs(56, 50));
  bitmapTextRel("AB", -2000, 0);  // wholly outside: drawn nothing, moved all the same
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(-1944, 50));
  bitmapTextC(5, std::string("x\0", 2), 100, 200);
  EXPECT_TRUE(positionIs(100, 200));
  bitmapTextCRel(5, std::string("x\0", 2), -50, 7);
  EXPECT_TRUE(positionIs(50, 207));
  moveTo(32767, 0);
  bitmapTextRel("", 1, 0);  // wraps
  moveRel(1, 10);
  EXPECT_TRUE(positionIs(-32767, 10));
}

TEST_P(BitmapTextTest, XorTextDrawnTwiceRestoresTheScreen) {
  paintFrameBuffer(0x5A);
  h().call("SetXorMode", {});
  bitmapText("Mixed \xC1lign 123", 13, 40);
  bitmapTextC(40, std::string("C string\0", 9), 64, 80);
  EXPECT_NE(screen(), std::vector<uint8_t>(64000, 0x5A));
  bitmapText("Mixed \xC1lign 123", 13, 40);
  bitmapTextC(40, std::string("C string\0", 9), 64, 80);
  EXPECT_EQ(screen(), std::vector<uint8_t>(64000, 0x5A));
}

// What BitmapTextC converts: up to the first NUL among maxLen + 1 bytes.
struct ConvertCase {
  int maxLen;
  std::string bytes;
  std::string drawn;
};

TEST_P(BitmapTextTest, CStringsAreConvertedUpToNulOrMaxLenPlusOne) {
  const ConvertCase cases[] = {
      {3, "ABCDEF", "ABCD"},
      {3, std::string("AB\0CD", 5), "AB"},
      {3, std::string("ABCD\0", 5), "ABCD"},
      {0, "ABC", "A"},
      {-1, "ABC", ""},
      {-32768, "ABC", ""},
      {5, std::string("\0ABC", 4), ""},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "maxLen " << c.maxLen << " drawn '" << c.drawn << "'");
    clearScreen();
    bitmapTextC(c.maxLen, c.bytes, 0, 20);
    const auto got = screen();
    clearScreen();
    bitmapText(c.drawn, 0, 20);
    EXPECT_EQ(got, screen());
  }
}

TEST_P(BitmapTextTest, CStringConversionExaminesAtMost255Bytes) {
  // 400 bytes without NUL, positioned so that character 254 (the 255th)
  // lands on x = 0 and character 255 would land on x = 8.
  const std::string B = glyphOf('B');
  std::string bytes(400, 'A');
  bytes[254] = 'B';
  bytes[255] = 'C';
  for (int maxLen : {254, 300, 32767}) {
    SCOPED_TRACE(maxLen);
    clearScreen();
    bitmapTextC(maxLen, bytes, -8 * 254, 20);
    EXPECT_EQ(cell(0, 20), B);
    EXPECT_EQ(setPixels(), setPixelsIn(0, 13, 7, 20));
  }
  clearScreen();
  bitmapTextC(253, bytes, -8 * 254, 20);  // 254 characters: none reaches x = 0
  EXPECT_EQ(setPixels(), 0);
}

// A string the host keeps in the frame buffer is read a character at a
// time, each just before its cell is drawn: a cell drawn over a later
// character's byte changes that character.
TEST_P(BitmapTextTest, AStringInTheFrameBufferIsReadAsItIsDrawn) {
  // '#' draws ink in its top row, the row the string's bytes lie in.
  bitmapText("#", 16, 7);
  const uint8_t top = fb(2);
  ASSERT_NE(top, 0);
  clearScreen();
  // Count 2, then '#' and 'B' at frame-buffer bytes 1 and 2; the first cell
  // lies over byte 2, so the second character becomes 'B' | top.
  h().machine().memory.write8(0xA000, 0, 2);
  h().machine().memory.write8(0xA000, 1, '#');
  h().machine().memory.write8(0xA000, 2, 'B');
  h().call("BitmapText", {0xA000, 0, 16, 7});
  const std::string second = cell(24, 7);
  clearScreen();
  bitmapText(std::string(1, static_cast<char>('B' | top)), 24, 7);
  EXPECT_EQ(second, cell(24, 7));
}

TEST_P(BitmapTextTest, HostStringsWrapWithinTheirSegment) {
  // A counted string whose characters run past offset 0xFFFF continue at
  // offset 0 of the same segment, never in the next one.
  h().forgetPlacements();
  const uint16_t seg = h().hostDataSegment();
  h().placeAt(0xFFFD, std::vector<uint8_t>{3, 'A', 'B'});
  h().placeAt(0x0000, std::vector<uint8_t>{'C', 'X'});
  h().machine().memory.write8(static_cast<uint16_t>(seg + 0x1000), 0, 'Z');
  h().call("BitmapText", {seg, 0xFFFD, 0, 20});
  const auto counted = screen();
  // The same for a C string: "DE" at the end, "F" and the NUL at offset 0.
  clearScreen();
  h().placeAt(0xFFFE, std::vector<uint8_t>{'D', 'E'});
  h().placeAt(0x0000, std::vector<uint8_t>{'F', 0});
  h().call("BitmapTextC", {100, seg, 0xFFFE, 0, 20});
  const auto cString = screen();
  clearScreen();
  bitmapText("ABC", 0, 20);
  EXPECT_EQ(counted, screen());
  clearScreen();
  bitmapText("DEF", 0, 20);
  EXPECT_EQ(cString, screen());
}

WY700_HOST_TESTS(BitmapTextTest);

}  // namespace
}  // namespace wy700::testing

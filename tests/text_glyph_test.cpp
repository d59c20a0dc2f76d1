// The glyph writer seen through BitmapText: cells at both alignments, the
// overbar rows, the raster mode, and cells that reach off the device.
#include "tests/text_test.h"

namespace wy700::testing {
namespace {

class GlyphTest : public TextTest {};

TEST_P(GlyphTest, AlignedCellIsTheGlyphPicture) {
  bitmapText("A", 16, 20);
  EXPECT_EQ(picture(16, 12, 24, 20),
            ".........\n"
            "..###....\n"
            ".#...#...\n"
            "#.....#..\n"
            "#.....#..\n"
            "#######..\n"
            "#.....#..\n"
            "#.....#..\n"
            ".........\n");
}

TEST_P(GlyphTest, UnalignedCellIsSplitAcrossTwoBytes) {
  // x = 21: five pixels of each row in one byte, three in the next.
  bitmapText("A", 21, 20);
  EXPECT_EQ(picture(16, 13, 31, 20),
            ".......###......\n"
            "......#...#.....\n"
            ".....#.....#....\n"
            ".....#.....#....\n"
            ".....#######....\n"
            ".....#.....#....\n"
            ".....#.....#....\n"
            "................\n");
  EXPECT_EQ(setPixels(), setPixelsIn(21, 13, 28, 20));
}

TEST_P(GlyphTest, EveryBitOffsetDrawsTheSameShape) {
  bitmapText("g", 40, 50);
  const std::string aligned = cell(40, 50);
  for (int b = 1; b < 8; ++b) {
    SCOPED_TRACE(b);
    clearScreen();
    bitmapText("g", 40 + b, 50);
    EXPECT_EQ(cell(40 + b, 50), aligned);
    EXPECT_EQ(setPixels(), setPixelsIn(40 + b, 43, 47 + b, 50));
  }
}

TEST_P(GlyphTest, OverbarRowDependsOnTheAlignment) {
  // 0xC1: 'A' with bit 7. Aligned: the bar lies 10 rows above the bottom row.
  bitmapText("\xC1", 16, 30);
  EXPECT_EQ(picture(15, 19, 25, 30),
            "...........\n"
            ".########..\n"
            "...........\n"
            "...........\n"
            "...###.....\n"
            "..#...#....\n"
            ".#.....#...\n"
            ".#.....#...\n"
            ".#######...\n"
            ".#.....#...\n"
            ".#.....#...\n"
            "...........\n");
  clearScreen();
  // One pixel further right: 9 rows above, directly on top of the cell.
  bitmapText("\xC1", 17, 30);
  EXPECT_EQ(picture(15, 19, 26, 30),
            "............\n"
            "............\n"
            "..########..\n"
            "............\n"
            "....###.....\n"
            "...#...#....\n"
            "..#.....#...\n"
            "..#.....#...\n"
            "..#######...\n"
            "..#.....#...\n"
            "..#.....#...\n"
            "............\n");
}

TEST_P(GlyphTest, ControlCodesDrawNothingNotEvenTheBar) {
  bitmapText(std::string("\x85\x05\x9F\x80", 4), 16, 30);
  EXPECT_EQ(setPixels(), 0);
  bitmapText("\xA0", 16, 30);  // a space with bit 7 draws only the bar
  EXPECT_EQ(setPixels(), 8);
  EXPECT_EQ(setPixelsIn(16, 20, 23, 20), 8);
}

TEST_P(GlyphTest, OrModeAddsInkAndKeepsTheBackground) {
  paintFrameBuffer(0x24);
  bitmapText("T", 8, 20);             // aligned, byte column 1
  bitmapText("T", 21, 20);            // shifted by 5 across byte columns 2 and 3
  EXPECT_EQ(fb(20 * 160 + 1), 0x24);  // the empty bottom row
  EXPECT_EQ(fb(19 * 160 + 1), 0x34);  // stem 0x10
  EXPECT_EQ(fb(13 * 160 + 1), 0xFE);  // top bar 0xFE
  EXPECT_EQ(fb(19 * 160 + 2), 0x24);  // stem: nothing in the left part
  EXPECT_EQ(fb(19 * 160 + 3), 0xA4);  // ... 0x80 in the right part
  EXPECT_EQ(fb(13 * 160 + 2), 0x27);  // top bar: 0x07
  EXPECT_EQ(fb(13 * 160 + 3), 0xF4);  // ... and 0xF0
  EXPECT_EQ(fb(13 * 160 + 4), 0x24);
}

TEST_P(GlyphTest, XorModeTogglesAndASecondDrawRestores) {
  paintFrameBuffer(0xFF);
  h().call("SetXorMode", {});
  const std::string text = "Ag\xC1\xE7_\x7F";
  bitmapText(text, 3, 40);
  bitmapText(text, 64, 60);
  EXPECT_EQ(fb(53 * 160 + 8), static_cast<uint8_t>(~0x38));  // top row of the aligned 'A'
  EXPECT_EQ(fb(50 * 160 + 10), 0x00);                        // the aligned overbar, ten rows up
  bitmapText(text, 3, 40);
  bitmapText(text, 64, 60);
  EXPECT_EQ(screen(), std::vector<uint8_t>(64000, 0xFF));
}

// Cells whose device position reaches off the screen (a host origin that
// breaks the rule that the window lies on the screen): the rows and byte
// columns that fall outside are dropped, the rest is drawn, and nothing
// outside the frame buffer changes.
struct EdgeCase {
  const char* what;
  int originX, originY;  // logical (0, 7) maps to device (originX, originY + 7)
  uint8_t character;
};

TEST_P(GlyphTest, CellsOffTheScreenKeepOnlyTheirPixelsOnIt) {
  const EdgeCase cases[] = {
      {"above row 0", 0, -5, 'A'},
      {"overbar above row 0 (aligned)", 0, 0, 0xC1},
      {"overbar above row 0 (shifted)", 3, 0, 0xC1},
      {"overbar on row 0", 0, 3, 0xC1},
      {"overbar on row 0 (shifted)", 3, 2, 0xC1},
      {"below row 399", 0, 396, 'A'},
      {"below row 399, far", 0, 30000, 0xC1},
      {"left part off x = 0", -3, 0, 'M'},
      {"left of the screen, far", -20000, 10, 'M'},
      {"right part off x = 1279", 1276, 100, 'M'},
      {"last byte column aligned", 1272, 100, 0xCD},
      {"right of the screen", 1281, 100, 'M'},
      {"bottom right corner, shifted", 1275, 395, 0xCD},
      {"top left corner, shifted", -5, -4, 0xCD},
      // Rows tens of thousands above the screen: no row offset is looked up.
      {"above the screen, far", 0, -32768, 0xC1},
      {"above the screen, far (shifted)", 3, -20000, 0xC1},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The reference: the same character where it fits, at the same bit offset.
    clearScreen();
    origin(0, 0);
    const int refX = 160 + (c.originX & 7);
    bitmapText(std::string(1, static_cast<char>(c.character)), refX, 50);
    PixelSet want;
    for (const Pixel& p : drawn()) {
      const int x = p.first - refX + c.originX, y = p.second - 50 + c.originY + 7;
      if (x >= 0 && x <= 1279 && y >= 0 && y <= 399) want.insert({x, y});
    }
    clearScreen();
    const host::FarPtr text = counted(std::string(1, static_cast<char>(c.character)));
    MemoryGuard guard(h());
    origin(c.originX, c.originY);
    h().call("BitmapText", {text.segment, text.offset, 0, 7});
    EXPECT_TRUE(guard.onlyAllowedChanged());
    EXPECT_TRUE(samePixels(drawn(), want));
  }
}

WY700_HOST_TESTS(GlyphTest);

}  // namespace
}  // namespace wy700::testing

// DrawBitmap: every transform mode of a small asymmetric image at bit
// offsets 0, 3 and 7, OR and XOR, clipping by whole bytes and rows, the
// current position, and what happens at the edges (no work buffer, limits,
// host memory at the end of its segment, off-screen windows).
#include <array>
#include <string>
#include <vector>

#include "tests/text_test.h"

namespace wy700::testing {
namespace {

// Rows of '#' (ink) and '.', each row a whole number of bytes.
std::vector<uint8_t> bitmapBytes(const std::vector<std::string>& rows) {
  std::vector<uint8_t> out;
  for (const std::string& r : rows)
    for (std::size_t k = 0; k < r.size(); k += 8) {
      uint8_t b = 0;
      for (std::size_t i = 0; i < 8; ++i)
        if (r[k + i] == '#') b |= static_cast<uint8_t>(0x80 >> i);
      out.push_back(b);
    }
  return out;
}

// The source: 10 x 4 pixels (srcMaxX 9, srcMaxY 3) in 2-byte rows; the
// bit at column 15 of the top row lies past column 9 and is not a pixel.
const std::vector<std::string> kSource = {
    "#########......#",
    "#...............",
    "#####...........",
    "#.......##......",
};
constexpr int kSrcMaxX = 9, kSrcMaxY = 3;

struct ModeCase {
  int mode;
  int rowBytes, height;  // of the image drawn
  const char* picture;   // 8 * rowBytes columns, height rows
};

// What each mode draws. Bits past column 9 are cleared by the turns and
// mirrors but copied by the top-bottom flip (mode 6).
const ModeCase kModes[] = {
    {0, 2, 4,
     "#########......#\n"
     "#...............\n"
     "#####...........\n"
     "#.......##......\n"},
    {1, 1, 10,  // quarter turn counterclockwise
     "...#....\n"
     "#..#....\n"
     "#.......\n"
     "#.......\n"
     "#.......\n"
     "#.#.....\n"
     "#.#.....\n"
     "#.#.....\n"
     "#.#.....\n"
     "####....\n"},
    {2, 2, 4,  // half turn
     "##.......#......\n"
     ".....#####......\n"
     ".........#......\n"
     ".#########......\n"},
    {3, 1, 10,  // quarter turn clockwise: the top row becomes the right column
     "####....\n"
     ".#.#....\n"
     ".#.#....\n"
     ".#.#....\n"
     ".#.#....\n"
     "...#....\n"
     "...#....\n"
     "...#....\n"
     "#..#....\n"
     "#.......\n"},
    {4, 2, 4,  // mirror left-right
     ".#########......\n"
     ".........#......\n"
     ".....#####......\n"
     "##.......#......\n"},
    {5, 1, 10,  // mirror about the main diagonal
     "####....\n"
     "#.#.....\n"
     "#.#.....\n"
     "#.#.....\n"
     "#.#.....\n"
     "#.......\n"
     "#.......\n"
     "#.......\n"
     "#..#....\n"
     "...#....\n"},
    {6, 2, 4,  // mirror top-bottom
     "#.......##......\n"
     "#####...........\n"
     "#...............\n"
     "#########......#\n"},
    {7, 1, 10,  // mirror about the other diagonal
     "#.......\n"
     "#..#....\n"
     "...#....\n"
     "...#....\n"
     "...#....\n"
     ".#.#....\n"
     ".#.#....\n"
     ".#.#....\n"
     ".#.#....\n"
     "####....\n"},
};

const ModeCase& modeCase(int mode) { return kModes[mode]; }

int inkOf(const std::string& picture) { return static_cast<int>(std::count(picture.begin(), picture.end(), '#')); }

class BitmapTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    source_ = h().place(bitmapBytes(kSource));
  }
  host::FarPtr source() const { return source_; }

  void drawBitmap(host::FarPtr p, int height, int rowBytes, int dx, int dy, int srcMaxX, int srcMaxY,
                  int mode) {
    h().call("DrawBitmap", {p.segment, p.offset, w16(height), w16(rowBytes), w16(dx), w16(dy), w16(srcMaxX),
                            w16(srcMaxY), w16(mode)});
  }
  // The source drawn in `mode` with (dx, dy) from the current position.
  void drawMode(int mode, int dx, int dy) {
    const ModeCase& c = modeCase(mode & 7);
    drawBitmap(source(), c.height, c.rowBytes, dx, dy, kSrcMaxX, kSrcMaxY, mode);
  }
  std::string pictureAt(int x, int y, const ModeCase& c) const {
    return picture(x, y, x + 8 * c.rowBytes - 1, y + c.height - 1);
  }
  void freeWorkBuffer() { h().call("FreeZoomTable", {}); }

  host::FarPtr source_;
};

TEST_P(BitmapTest, EveryModeAtBitOffsetsZeroThreeAndSeven) {
  for (const ModeCase& c : kModes) {
    for (int offset : {0, 3, 7}) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + " at bit offset " + std::to_string(offset));
      clearScreen();
      moveTo(0, 0);
      drawMode(c.mode, 40 + offset, 20);
      EXPECT_EQ(pictureAt(40 + offset, 20, c), c.picture);
      EXPECT_EQ(setPixels(), inkOf(c.picture));
      EXPECT_TRUE(positionIs(40 + offset, 20));
    }
  }
}

// Where the table of modes puts source pixel (x, y) of an image with
// largest column a and largest row b.
std::pair<int, int> destination(int mode, int x, int y, int a, int b) {
  switch (mode) {
    case 1: return {y, a - x};
    case 2: return {a - x, b - y};
    case 3: return {b - y, x};
    case 4: return {a - x, y};
    case 5: return {y, x};
    case 6: return {x, b - y};
    case 7: return {b - y, a - x};
    default: return {x, y};
  }
}

TEST_P(BitmapTest, ImagesOfSeveralBytesEachWayFollowTheTableOfModes) {
  // Noise images, the bits past the last column set at random too; sizes
  // that end inside a byte, on a byte's end, and only one byte wide.
  const struct {
    int a, b;  // largest column and row
  } sizes[] = {{20, 18}, {15, 23}, {7, 40}, {40, 0}};
  uint32_t seed = 12345;
  for (const auto& size : sizes) {
    const int a = size.a, b = size.b, rowBytes = a / 8 + 1;
    std::vector<uint8_t> bytes(rowBytes * (b + 1));
    for (uint8_t& v : bytes) {
      seed = seed * 1103515245u + 12345u;
      v = static_cast<uint8_t>(seed >> 16);
    }
    h().forgetPlacements();
    const auto p = h().place(bytes);
    auto sourceBit = [&](int x, int y) { return (bytes[y * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
    for (int mode = 0; mode < 8; ++mode) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(a + 1) + " x " + std::to_string(b + 1));
      const bool quarter = (mode & 1) != 0;
      const int drawnBytes = quarter ? b / 8 + 1 : rowBytes;
      const int drawnRows = quarter ? a + 1 : b + 1;
      std::vector<std::string> want(drawnRows, std::string(8 * drawnBytes, '.'));
      const int columns = mode == 0 || mode == 6 ? 8 * rowBytes : a + 1;  // the flip keeps the extra bits
      for (int y = 0; y <= b; ++y)
        for (int x = 0; x < columns; ++x)
          if (sourceBit(x, y)) {
            const auto [dx, dy] = destination(mode, x, y, a, b);
            want[dy][dx] = '#';
          }
      std::string wanted;
      for (const std::string& r : want) wanted += r + "\n";
      clearScreen();
      moveTo(0, 0);
      drawBitmap(p, drawnRows, drawnBytes, 101, 30, a, b, mode);
      EXPECT_EQ(picture(101, 30, 101 + 8 * drawnBytes - 1, 30 + drawnRows - 1), wanted);
      EXPECT_EQ(setPixels(), inkOf(wanted));
    }
  }
}

TEST_P(BitmapTest, OnlyTheLowByteOfTheModeCounts) {
  // 8: bit 2 clear and neither 1 nor 3, the half turn; 0x0100: mode 0;
  // 0x0C: the flip followed by the half turn, as mode 4.
  const struct {
    int mode;
    int as;
  } cases[] = {{8, 2}, {0x0100, 0}, {0x0103, 3}, {0x0C, 4}, {0x0E, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    clearScreen();
    moveTo(0, 0);
    drawMode(c.mode, 43, 20);
    EXPECT_EQ(pictureAt(43, 20, modeCase(c.as)), modeCase(c.as).picture);
    EXPECT_EQ(setPixels(), inkOf(modeCase(c.as).picture));
  }
}

TEST_P(BitmapTest, TheBuiltImageLiesInTheWorkBuffer) {
  // The host may look at the work buffer: a turn is built from its start,
  // in a cleared area of ((A + 9)(B + 9) div 8 + 1) div 2 + 1 words (15
  // here); the flip is copied to offset 8,192, and a flip followed by a
  // turn uses both.
  const uint16_t segment = static_cast<uint16_t>(h().call("GetWorkBuffer", {}).dx);
  ASSERT_NE(segment, 0);
  auto fillBuffer = [&] {
    for (uint32_t off = 0; off < 0x4000; ++off) h().machine().memory.write8(segment, static_cast<uint16_t>(off), 0xAA);
  };
  auto bufferBytes = [&](uint16_t from, uint16_t count) {
    std::vector<uint8_t> out;
    for (uint16_t i = 0; i < count; ++i) out.push_back(h().machine().memory.read8(segment, static_cast<uint16_t>(from + i)));
    return out;
  };
  const std::vector<uint8_t> flipped = {0x80, 0xC0, 0xF8, 0x00, 0x80, 0x00, 0xFF, 0x81};
  for (int mode : {1, 6, 5}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    fillBuffer();
    moveTo(0, 0);
    drawMode(mode, 40, 20);
    std::vector<std::string> rows;
    std::string picture = modeCase(mode).picture;
    for (std::size_t at = 0; at < picture.size(); at = picture.find('\n', at) + 1)
      rows.push_back(picture.substr(at, picture.find('\n', at) - at));
    const std::vector<uint8_t> image = bitmapBytes(rows);
    if (mode == 6) {
      EXPECT_EQ(bufferBytes(0x2000, 8), flipped);
      EXPECT_EQ(bufferBytes(0x2008, 8), std::vector<uint8_t>(8, 0xAA));
      EXPECT_EQ(bufferBytes(0, 32), std::vector<uint8_t>(32, 0xAA));
      continue;
    }
    EXPECT_EQ(bufferBytes(0, 10), image);
    EXPECT_EQ(bufferBytes(10, 20), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(bufferBytes(30, 4), std::vector<uint8_t>(4, 0xAA));
    EXPECT_EQ(bufferBytes(0x2000, 8), mode == 5 ? flipped : std::vector<uint8_t>(8, 0xAA));
  }
}

TEST_P(BitmapTest, OrModeAddsInkAndZeroBitsLeaveTheScreen) {
  paintFrameBuffer(0x5A);  // .#.##.#. in every byte
  moveTo(0, 0);
  drawMode(0, 43, 20);
  const std::string got = picture(40, 20, 63, 23);
  EXPECT_EQ(got,
            ".#.##########.#..####.#.\n"
            ".#.##.#..#.##.#..#.##.#.\n"
            ".#.#####.#.##.#..#.##.#.\n"
            ".#.##.#..#.##.#..#.##.#.\n");
  EXPECT_EQ(fb(19 * 160 + 5), 0x5A);
  EXPECT_EQ(fb(24 * 160 + 5), 0x5A);
}

TEST_P(BitmapTest, XorDrawnTwiceRestoresTheScreen) {
  paintFrameBuffer(0x5A);
  h().call("SetXorMode", {});
  for (int round = 0; round < 2; ++round) {
    moveTo(0, 0);
    for (const ModeCase& c : kModes) drawMode(c.mode, 100 + 20 * c.mode + c.mode % 8, 50);
    if (round == 0) EXPECT_NE(screen(), std::vector<uint8_t>(64000, 0x5A));
  }
  EXPECT_EQ(screen(), std::vector<uint8_t>(64000, 0x5A));
}

TEST_P(BitmapTest, XorTogglesUnderTheImage) {
  paintFrameBuffer(0xFF);
  h().call("SetXorMode", {});
  moveTo(0, 0);
  drawMode(3, 40, 20);
  std::string inverted = modeCase(3).picture;
  for (char& ch : inverted)
    if (ch != '\n') ch = ch == '#' ? '.' : '#';
  EXPECT_EQ(pictureAt(40, 20, modeCase(3)), inverted);
}

// A 16 x 2 image, all ink but the marks that tell its bytes apart.
const std::vector<std::string> kWide = {
    "########.#######",
    "#######.########",
};

TEST_P(BitmapTest, ClippingCutsWholeBytesAtTheSidesAndWholeRowsAtTopAndBottom) {
  const struct {
    const char* what;
    int xMin, yMin, xMax, yMax;  // window; origin (0, 0) shows its minimum
    int x, y;                    // where the image starts
    const char* picture;         // device columns 0..23, rows 0..3
  } cases[] = {
      {"inside: three bytes per row at bit offset 3", 0, 0, 1279, 399, 3, 0,
       "...########.#######.....\n"
       "...#######.########.....\n"
       "........................\n"
       "........................\n"},
      {"cutLeft 3 drops the first byte column", 6, 0, 1279, 399, 3, 0,
       // source pixels 8..15, logical x 11..18, at device 5..12
       "......#######...........\n"
       ".....########...........\n"
       "........................\n"
       "........................\n"},
      {"one pixel over the right edge drops the last byte", 0, 0, 16, 399, 2, 0,
       "..########..............\n"
       "..#######...............\n"
       "........................\n"
       "........................\n"},
      {"exactly fits the right edge", 0, 0, 17, 399, 2, 0,
       "..########.#######......\n"
       "..#######.########......\n"
       "........................\n"
       "........................\n"},
      {"one row below the bottom edge loses the last row", 0, 0, 1279, 1, 0, 1,
       "........................\n"
       "########.#######........\n"
       "........................\n"
       "........................\n"},
      {"one row above the top edge loses the first row", 0, 1, 1279, 399, 0, 0,
       "#######.########........\n"
       "........................\n"
       "........................\n"
       "........................\n"},
      {"left of the window", 16, 0, 1279, 399, 0, 0,
       "........................\n"
       "........................\n"
       "........................\n"
       "........................\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearScreen();
    window(c.xMin, c.yMin, c.xMax, c.yMax);
    moveTo(0, 0);
    drawBitmap(h().place(bitmapBytes(kWide)), 2, 2, c.x, c.y, 0, 0, 0);
    EXPECT_EQ(picture(0, 0, 23, 3), c.picture);
    EXPECT_EQ(setPixels(), inkOf(c.picture));
  }
}

TEST_P(BitmapTest, ClippingAgainstAWindowWithItsOwnOrigin) {
  // The window minimum shows at the origin: logical (203, 101) is device
  // (13, 21); the window's left edge at logical 206 drops the first byte.
  window(206, 100, 1000, 300);
  origin(16, 20);
  moveTo(203, 101);
  drawBitmap(h().place(bitmapBytes(kWide)), 2, 2, 0, 0, 0, 0, 0);
  EXPECT_EQ(picture(16, 21, 29, 22),
            "......#######.\n"
            ".....########.\n");
  EXPECT_EQ(setPixels(), 15);
}

TEST_P(BitmapTest, AtZoomTwoTheImageKeepsItsDeviceSize) {
  const std::vector<std::string> tall = {"#.......", "##......", "###.....", "####....", "#####...", "######.."};
  const auto p = h().place(bitmapBytes(tall));
  zoom(2);
  // Logical (20, 10) maps to device (10, 5); the image covers 6 device
  // rows, 12 logical ones.
  moveTo(20, 10);
  drawBitmap(p, 6, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(picture(10, 5, 17, 10),
            "#.......\n"
            "##......\n"
            "###.....\n"
            "####....\n"
            "#####...\n"
            "######..\n");
  EXPECT_EQ(setPixels(), 21);
  // Overhang of 3 logical rows below the window at zoom 2: 2 device rows cut.
  clearScreen();
  window(0, 0, 1279, 18);  // logical rows 10..21, 19..21 lie below
  drawBitmap(p, 6, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(picture(10, 5, 17, 10),
            "#.......\n"
            "##......\n"
            "###.....\n"
            "####....\n"
            "........\n"
            "........\n");
  // An overhang of 5 logical units at the left is 3 device pixels: the
  // byte column goes.
  clearScreen();
  window(25, 0, 1279, 399);
  drawBitmap(p, 6, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(setPixels(), 0);
}

TEST_P(BitmapTest, TransformedImagesAreClippedAsDrawn) {
  // The clockwise turn is 8 x 10; a window top two rows below its top cuts
  // the turned image's first two rows, not the source's.
  window(0, 22, 1279, 399);
  origin(0, 22);
  moveTo(0, 0);
  drawMode(3, 40, 20);
  const std::string whole = modeCase(3).picture;
  EXPECT_EQ(picture(40, 22, 47, 29), whole.substr(2 * 9));
  EXPECT_EQ(setPixels(), inkOf(whole.substr(2 * 9)));
}

TEST_P(BitmapTest, TheCurrentPositionMovesWhateverIsDrawn) {
  moveTo(100, 200);
  drawMode(0, 5, -7);
  EXPECT_TRUE(positionIs(105, 193));
  drawMode(1, -3000, 0);  // wholly left of the screen
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(-2895, 193));
  drawBitmap(source(), 0, 0, 10, 10, 0, 0, 0);  // no image at all
  EXPECT_TRUE(positionIs(-2885, 203));
  moveTo(32767, 0);
  drawBitmap(source(), 4, 2, 1, 0, kSrcMaxX, kSrcMaxY, 0);  // wraps
  moveRel(1, 10);
  EXPECT_TRUE(positionIs(-32767, 10));
}

// ---- the edges ----

TEST_P(BitmapTest, WithoutAWorkBufferOnlyTheUntransformedImageIsDrawn) {
  freeWorkBuffer();
  MemoryGuard guard(h());
  for (int mode = 1; mode < 8; ++mode) {
    moveTo(0, 0);
    drawMode(mode, 40, 20);
  }
  EXPECT_EQ(setPixels(), 0);
  moveTo(0, 0);
  drawMode(0, 40, 20);
  EXPECT_EQ(pictureAt(40, 20, modeCase(0)), modeCase(0).picture);
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

// Source sizes at and past the transform limits: what is drawn, if anything.
TEST_P(BitmapTest, TransformsBeyondTheirLimitsDrawNothing) {
  const struct {
    const char* what;
    int srcMaxX, srcMaxY, mode;
    bool drawn;
  } cases[] = {
      {"(A + 9)(B + 9) = 65025", 246, 246, 1, true},
      {"(A + 9)(B + 9) = 65536", 247, 247, 1, false},
      {"a row of 128 bytes", 1016, 10, 2, false},
      {"a flipped copy of 8192 bytes", 127, 511, 6, true},
      {"a flipped copy of 8208 bytes", 127, 512, 6, false},
      {"flip and turn whose cleared area ends at 8130", 246, 246, 5, true},
      {"flip and turn whose cleared area passes 8192", 72, 800, 5, false},
      {"the same sizes turned without the flip", 72, 800, 1, true},
      {"a negative largest column", -1, 3, 2, false},
  };
  const std::vector<uint8_t> ones(0x10000, 0xFF);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearScreen();
    h().forgetPlacements();
    const auto p = h().place(ones);
    const bool quarter = (c.mode & 1) != 0;
    const int rowBytes = quarter ? c.srcMaxY / 8 + 1 : c.srcMaxX / 8 + 1;
    const int height = quarter ? c.srcMaxX + 1 : c.srcMaxY + 1;
    MemoryGuard guard(h());
    moveTo(0, 0);
    drawBitmap(p, height, rowBytes, 0, 0, c.srcMaxX, c.srcMaxY, c.mode);
    EXPECT_EQ(setPixels() > 0, c.drawn);
    EXPECT_TRUE(guard.onlyAllowedChanged());
  }
}

TEST_P(BitmapTest, ADrawnImageLargerThanTheBuiltOneDrawsNothing) {
  // The work buffer holds 16,384 bytes from where a turn is built and 8,192
  // from where the flip is: a drawn image that would read past them is not
  // drawn.
  const auto p = source();
  drawBitmap(p, 128, 128, 0, 0, kSrcMaxX, kSrcMaxY, 1);   // 16,384 bytes: fits
  EXPECT_GT(setPixels(), 0);
  clearScreen();
  drawBitmap(p, 129, 128, 0, 0, kSrcMaxX, kSrcMaxY, 1);   // one row more
  drawBitmap(p, 65, 128, 0, 0, kSrcMaxX, kSrcMaxY, 6);    // 8,320 bytes from the flip
  EXPECT_EQ(setPixels(), 0);
}

TEST_P(BitmapTest, ImagesAtTheEndOfTheHostSegmentWrapWithinIt) {
  // Rows of 2 bytes from offset 0xFFFE: the second row continues at 0.
  h().placeAt(0xFFFE, std::vector<uint8_t>{0xF0, 0x0F});
  h().placeAt(0x0000, std::vector<uint8_t>{0x81, 0x42});
  const host::FarPtr p{h().hostDataSegment(), 0xFFFE};
  MemoryGuard guard(h());
  moveTo(40, 20);
  drawBitmap(p, 2, 2, 0, 0, 0, 0, 0);
  EXPECT_EQ(picture(40, 20, 55, 21),
            "####........####\n"
            "#......#.#....#.\n");
  clearScreen();
  drawBitmap(p, 2, 2, 0, 0, 15, 1, 6);  // the flip reads the same four bytes
  EXPECT_EQ(picture(40, 20, 55, 21),
            "#......#.#....#.\n"
            "####........####\n");
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

// An image the host keeps in the frame buffer is read a byte at a time,
// each just before the byte it is drawn into: drawn one byte to the right
// of itself, every byte takes in the one before it as that one now is.
TEST_P(BitmapTest, AnImageInTheFrameBufferIsReadAsItIsDrawn) {
  for (int x : {8, 11}) {
    SCOPED_TRACE(x);
    clearScreen();
    h().machine().memory.write8(0xA000, 0, 0x81);
    moveTo(x, 0);
    drawBitmap({0xA000, 0}, 1, 9, 0, 0, 0, 0, 0);
    EXPECT_EQ(picture(0, 0, 87, 0),
              x == 8 ? "#......##......##......##......##......##......##......##......##......##......#........\n"
                     : "#......#...#......#...#......#...#......#...#......#...#......#...#......#...#..........\n");
  }
}

TEST_P(BitmapTest, DegenerateAndHugeSizesNeitherFaultNorHang) {
  // Host memory all ink, so whatever is read shows.
  h().forgetPlacements();
  const auto p = h().place(std::vector<uint8_t>(0x10000, 0xFF));
  MemoryGuard guard(h());
  const struct {
    int height, rowBytes, srcMaxX, srcMaxY, mode;
    int drawn;  // pixels
  } cases[] = {
      {0, 2, 9, 3, 0, 0},
      {4, 0, 9, 3, 0, 0},
      {0, 0, 0, 0, 1, 0},
      {-1, 2, 9, 3, 0, 0},
      {4, -1, 9, 3, 0, 0},
      {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF, 0},
      {0x7FFF, 0x7FFF, 0, 0, 0, 1280 * 400},  // clipped to the window: the whole screen
      {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 7, 0},
      {0x7FFF, 1, 0, 0x7FFF, 3, 0},
      {1, 0x7FFF, 0x7FFF, 0, 2, 0},
      {0x7FFF, 0x7FFF, 9, 3, 1, 0},  // drawn image far larger than the built one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " rows of " + std::to_string(c.rowBytes) + ", mode " +
                 std::to_string(c.mode));
    clearScreen();
    moveTo(-16, -16);
    drawBitmap(p, c.height, c.rowBytes, 0, 0, c.srcMaxX, c.srcMaxY, c.mode);
    EXPECT_EQ(setPixels(), c.drawn);
  }
  EXPECT_TRUE(guard.onlyAllowedChanged());
  EXPECT_TRUE(positionIs(-16, -16));
}

TEST_P(BitmapTest, AnInvertedWindowDrawsNothingButThePositionMoves) {
  for (const auto& w : {std::array<int, 4>{100, 0, 50, 399}, std::array<int, 4>{0, 100, 1279, 50}}) {
    window(w[0], w[1], w[2], w[3]);
    moveTo(40, 60);
    drawMode(0, 20, 0);
    drawMode(3, 0, 0);
    EXPECT_EQ(setPixels(), 0);
    fullScreenWindow();
    EXPECT_TRUE(positionIs(60, 60));
  }
}

TEST_P(BitmapTest, HugeImagesFarFromTheWindowAtALargeZoomStayInIt) {
  // At zoom 4 the window 0..1279 x 0..399 shows as device 0..319 x 0..99.
  h().forgetPlacements();
  const auto ink = h().place(std::vector<uint8_t>(0x10000, 0xFF));
  zoom(4);
  MemoryGuard guard(h());
  for (int at : {-32768, 32767, -30000, 30000, 1279}) {
    SCOPED_TRACE(at);
    clearScreen();
    moveTo(at, at);
    drawBitmap(ink, 0x7FFF, 0x7FFF, 0, 0, 0, 0, 0);
    drawBitmap(ink, 1016, 32, 0, 0, 255, 1015, 3);
    EXPECT_EQ(setPixelsIn(0, 0, 319, 99), setPixels());
    if (at < 0) EXPECT_GT(setPixels(), 0);
  }
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

TEST_P(BitmapTest, AWindowTheScreenCannotShowIsCutToTheScreen) {
  MemoryGuard guard(h());
  // Origin (-5, -3): the image starts 5 pixels left of and 3 rows above the
  // screen; the frame-buffer byte left of column 0 is never written.
  origin(-5, -3);
  moveTo(0, 0);
  drawMode(0, 0, 0);
  EXPECT_EQ(picture(0, 0, 15, 1),
            "...##...........\n"
            "................\n");
  EXPECT_EQ(setPixels(), 2);
  // Origin (1275, 397): the image runs past column 1279 and row 399; the
  // tail byte would be the first byte of the next row, and is not written.
  clearScreen();
  origin(1275, 397);
  drawMode(0, 0, 0);
  EXPECT_EQ(picture(1272, 397, 1279, 399),
            "...#####\n"
            "...#....\n"
            "...#####\n");
  EXPECT_EQ(setPixels(), 11);
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

WY700_HOST_TESTS(BitmapTest);

}  // namespace
}  // namespace wy700::testing

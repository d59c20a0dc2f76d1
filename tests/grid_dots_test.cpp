// The drawing grid and dot lists: dot positions in device pixels, the
// counts from the logical window, the point list format, and the inputs
// that draw nothing.
#include <set>

#include "tests/shapes_test.h"

namespace wy700::testing {
namespace {

class GridDotsTest : public ShapesTest {
 protected:
  std::set<std::pair<int, int>> drawn() const {
    const auto list = setPixelList();
    return {list.begin(), list.end()};
  }
  static std::set<std::pair<int, int>> lattice(int x0, int y0, int step, int columns, int rows) {
    std::set<std::pair<int, int>> out;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) out.insert({x0 + i * step, y0 + j * step});
    return out;
  }
};

struct GridCase {
  const char* what;
  int zoom, spacing, offsetX, offsetY;
  int x0, y0, step, columns, rows;  // the dots expected on the device
};

TEST_P(GridDotsTest, GridDotsLieOnTheDeviceStepFromTheOrigin) {
  // Window (0, 0)-(99, 49) shown at the origin (7, 3).
  const GridCase cases[] = {
      {"spacing 10", 1, 10, 0, 0, 7, 3, 10, 10, 5},
      {"zoom 2: step 5", 2, 10, 0, 0, 7, 3, 5, 10, 5},
      {"spacing 3 at zoom 2: step 1, not the images of the multiples", 2, 3, 0, 0, 7, 3, 1, 34, 17},
      {"offset (5, 5)", 1, 10, 5, 5, 12, 8, 10, 10, 5},
      {"offset (5, 7) at zoom 2", 2, 10, 5, 7, 9, 6, 5, 10, 5},
      {"offset beyond the window", 1, 10, 120, 0, 0, 0, 0, 0, 0},
      {"offset of 32768 or more", 1, 10, 0, 0x8000, 0, 0, 0, 0, 0},
      {"offset 0xFFFF", 1, 10, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0},
      {"spacing 0", 1, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  window(0, 0, 99, 49);
  origin(7, 3);
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.what);
    clearScreen();
    zoom(c.zoom);
    if (c.offsetX == 0 && c.offsetY == 0)
      grid(c.spacing);
    else
      gridOffset(c.spacing, c.offsetX, c.offsetY);
    EXPECT_EQ(drawn(), lattice(c.x0, c.y0, c.step, c.columns, c.rows));
  }
}

TEST_P(GridDotsTest, DotsOfStepZeroAllLandOnTheOriginPixel) {
  window(0, 0, 99, 49);
  origin(30, 20);
  zoom(2);
  grid(1);  // 5,000 dots on (30, 20)
  EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{30, 20}}));
  xorMode();
  grid(1);  // toggled 5,000 times: unchanged
  EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{30, 20}}));
  window(0, 0, 98, 48);  // 99 x 49 dots, an odd number: toggled off
  grid(1);
  EXPECT_TRUE(drawn().empty());
}

// In XOR mode the one pixel of a step-0 grid ends up set exactly when the
// number of dots (columns times rows) is odd, whichever axis is even.
TEST_P(GridDotsTest, AStepZeroGridInXorShowsTheParityOfItsDotCount) {
  struct ParityCase {
    int xMax, yMax;  // window (0, 0)-(xMax, yMax), spacing 1 at zoom 2
    bool set;
  };
  const ParityCase cases[] = {
      {98, 48, true},    // 99 x 49
      {98, 49, false},   // 99 x 50
      {99, 48, false},   // 100 x 49
      {99, 49, false},   // 100 x 50
      {0, 0, true},      // one dot
      {1, 0, false},     // two dots in a row
  };
  origin(30, 20);
  zoom(2);
  xorMode();
  for (const ParityCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xMax << " x " << c.yMax);
    clearScreen();
    window(0, 0, c.xMax, c.yMax);
    grid(1);
    EXPECT_EQ(pixel(30, 20), c.set);
    EXPECT_EQ(setPixels(), c.set ? 1 : 0);
  }
}

TEST_P(GridDotsTest, OnePointWindowAndXorTwice) {
  window(5, 5, 5, 5);
  origin(40, 30);
  grid(7);
  EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{40, 30}}));
  clearScreen();
  fullScreenWindow();
  xorMode();
  paintFrameBuffer(0x5A);
  const auto before = screen();
  grid(10);
  EXPECT_NE(screen(), before);
  grid(10);
  EXPECT_EQ(screen(), before);
}

TEST_P(GridDotsTest, WindowsTheGridCannotCountDrawNothing) {
  for (auto [x1, y1, x2, y2] : {std::array{50, 0, 10, 49}, std::array{0, 40, 99, 0},
                                std::array{32767, 0, -32768, 10}}) {
    window(x1, y1, x2, y2);
    grid(1);
    gridOffset(3, 1, 1);
  }
  EXPECT_EQ(setPixels(), 0);
}

// A window far larger than the screen (the host's fault): only the dots on
// the device are plotted, and nothing else is written.
TEST_P(GridDotsTest, HugeWindowsPlotOnlyTheDotsOnTheDevice) {
  MemoryGuard guard(h());
  window(0, 0, 32767, 32767);
  origin(-100, -50);
  grid(2);
  EXPECT_TRUE(guard.onlyAllowedChanged());
  // Dots at device x = -100 + 2i and y = -50 + 2j: every even column and row.
  EXPECT_EQ(setPixels(), 640 * 200);
  EXPECT_TRUE(pixel(0, 0));
  EXPECT_FALSE(pixel(1, 0));
  EXPECT_TRUE(pixel(1278, 398));
}

TEST_P(GridDotsTest, DotListsPlotTheBaseAndItsOffsets) {
  struct DotCase {
    const char* what;
    int count;
    std::vector<std::pair<int, int>> points;
    std::set<std::pair<int, int>> want;
  };
  const DotCase cases[] = {
      {"(0, 0) ends the list", 3, {{100, 40}, {5, 0}, {0, 0}, {9, 9}}, {{100, 40}, {105, 40}}},
      {"no pair at or past count is read", 2, {{100, 40}, {5, 0}, {7, 7}}, {{100, 40}, {105, 40}}},
      {"offsets are from the base, not the pair before", 4, {{100, 40}, {5, 0}, {5, 1}, {-3, -2}},
       {{100, 40}, {105, 40}, {105, 41}, {97, 38}}},
      {"count 1", 1, {{100, 40}, {5, 0}}, {{100, 40}}},
      {"count 0", 0, {{100, 40}, {5, 0}}, {{100, 40}}},
      {"count -5", -5, {{100, 40}, {5, 0}}, {{100, 40}}},
      {"base outside the window, offsets inside", 3, {{-10, 40}, {15, 0}, {-15, 0}}, {{5, 40}}},
      {"points outside skipped one by one", 4, {{190, 40}, {20, 0}, {5, 70}, {-190, -40}},
       {{190, 40}, {0, 0}}},
  };
  window(0, 0, 199, 99);
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.what);
    clearScreen();
    moveTo(10, 10);
    dots(c.count, c.points);
    EXPECT_EQ(drawn(), c.want);
    fullScreenWindow();
    EXPECT_TRUE(positionIs(10, 10));  // put back
    window(0, 0, 199, 99);
  }
}

// The list is read at 16-bit offsets: a pair at the end of the host's
// segment continues at offset 0 of the same segment.
TEST_P(GridDotsTest, APointListAtTheEndOfItsSegmentWraps) {
  const uint8_t tail[] = {0x2C, 0x01, 0x64};  // x = 300 at 0xFFFD, y's low byte at 0xFFFF
  const uint8_t head[] = {0x00, 0x05, 0x00, 0x00, 0x00};  // y's high byte at 0; pair 1 = (5, 0)
  const host::FarPtr at = h().placeAt(0xFFFD, tail);
  h().placeAt(0, head);
  h().call("DrawDots", {2, at.segment, at.offset});
  EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{300, 100}, {305, 100}}));
}

TEST_P(GridDotsTest, DotsAreMappedAndFollowTheRasterMode) {
  window(100, 50, 739, 249);
  origin(10, 20);
  zoom(3);
  dots(2, {{107, 58}, {3, 3}});  // (107, 58) -> (12, 22); (110, 61) -> (13, 23)
  EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{12, 22}, {13, 23}}));
  xorMode();
  dots(3, {{107, 58}, {1, 0}, {-1, 0}});  // all three on (12, 22): toggled thrice
  EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{13, 23}}));
}

}  // namespace

WY700_HOST_TESTS(GridDotsTest);

}  // namespace wy700::testing

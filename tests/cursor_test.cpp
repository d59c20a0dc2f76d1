// The tracking cursor: the arrow drawn over saved bytes and erased by
// writing them back, the crosshair inverted and inverted again, the
// erase-then-draw order and the style change.
#include <algorithm>
#include <vector>

#include "tests/host_test.h"
#include "tests/line_reference.h"

namespace wy700::testing {
namespace {

// The arrow's masks written out in hex, apart from the picture the driver
// builds them from; one byte per row from the tip: a pixel becomes
// (old AND and) OR or.
constexpr uint8_t kArrowAnd[15] = {0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00, 0x00,
                                   0x03, 0x03, 0x61, 0xE1, 0xF0, 0xF0, 0xF0};
constexpr uint8_t kArrowOr[15] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xF0,
                                  0xD8, 0x98, 0x0C, 0x0C, 0x06, 0x06, 0x00};

// The arrow with its tip at device (x, y), `rows` rows, drawn into a model.
void drawArrowModel(Screen& s, int x, int y, int rows = 15) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 8; ++c) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> c);
      if (kArrowOr[r] & bit)
        s.set(x + c, y + r);
      else if (!(kArrowAnd[r] & bit))
        s.clear(x + c, y + r);
    }
}

// The crosshair's two bars toggled in a model; the centre twice.
void toggleCrosshairModel(Screen& s, int x, int y, int size) {
  for (int d = -size; d <= size; ++d) {
    s.toggle(x, y + d);
    s.toggle(x + d, y);
  }
}

class CursorTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    openFullScreen(4);
  }

  void cursor(int show, int x, int y) { h().call("UpdateCursor", {uint16_t(show), uint16_t(x), uint16_t(y)}); }
  void style(int style, int size) { h().call("SetCursorStyle", {uint16_t(style), uint16_t(size)}); }

  // 0xAA on even rows, 0x55 on odd: pixel (x, y) is set when x + y is even.
  void paintChecker() {
    for (uint16_t off = 0; off < 64000; ++off)
      h().machine().memory.write8(0xA000, off, (off / 160) % 2 ? 0x55 : 0xAA);
  }
};

// The fixture: the arrow at x = 13 (its rows straddle two bytes) over a
// checkerboard, with a frame of untouched pattern around it; then erased.
TEST_P(CursorTest, ArrowOverAPatternAndItsErase) {
  paintChecker();
  const Screen pattern = screenNow();
  for (bool xorMode : {false, true}) {
    SCOPED_TRACE(xorMode ? "XOR mode" : "OR mode");
    h().call(xorMode ? "SetXorMode" : "SetOrMode", {});
    cursor(1, 13, 10);
    EXPECT_EQ(picture(10, 9, 23, 25),
              ".#.#.#.#.#.#.#\n"
              "#.##..#.#.#.#.\n"
              ".#.##..#.#.#.#\n"
              "#.####..#.#.#.\n"
              ".#.####..#.#.#\n"
              "#.######..#.#.\n"
              ".#.######..#.#\n"
              "#.########..#.\n"
              ".#.####....#.#\n"
              "#.###.##..#.#.\n"
              ".#.#..##.#.#.#\n"
              "#.#.#..##.#.#.\n"
              ".#.#.#.##..#.#\n"
              "#.#.#.#.##..#.\n"
              ".#.#.#..##.#.#\n"
              "#.#.#.#.....#.\n"
              ".#.#.#.#.#.#.#\n");
    cursor(0, 13, 10);
    EXPECT_EQ(picture(10, 9, 23, 25),
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n"
              "#.#.#.#.#.#.#.\n"
              ".#.#.#.#.#.#.#\n");
    EXPECT_TRUE(screenIs(pattern));
  }
}

// At every pixel offset within a byte, on an empty and on a full screen
// (which show the OR mask and AND | OR), the arrow is the table's masks
// shifted into place; erasing gives back the background.
TEST_P(CursorTest, ArrowMasksAtEveryBitOffset) {
  for (uint8_t background : {0x00, 0xFF})
    for (int b = 0; b < 8; ++b) {
      SCOPED_TRACE(::testing::Message() << "background " << int(background) << ", offset " << b);
      paintFrameBuffer(background);
      Screen want = screenNow();
      cursor(1, 80 + b, 50);
      drawArrowModel(want, 80 + b, 50);
      EXPECT_TRUE(screenIs(want));
      cursor(0, 0, 0);
      EXPECT_TRUE(std::all_of(h().frameBuffer().begin(), h().frameBuffer().end(),
                              [&](uint8_t v) { return v == background; }));
    }
}

// Each case moves the arrow from a shown position to the given point: the
// old arrow is always erased, the new one drawn (cut at the bottom) or not.
TEST_P(CursorTest, ArrowAtTheScreenEdges) {
  struct Case {
    int x, y;
    int rows;  // 0: not shown
  };
  const Case cases[] = {
      {1272, 0, 15},  // byte-aligned, the last byte column
      {1273, 0, 0},   // would reach past x = 1279: not shown at all
      {1271, 200, 15}, {1280, 200, 0}, {0, 385, 15}, {0, 390, 10}, {5, 399, 1}, {0, 400, 0},
      {-1, 100, 0},   // left of clipXMin
      {100, -1, 0},   // above clipYMin
  };
  paintChecker();
  const Screen pattern = screenNow();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    cursor(1, 600, 200);
    cursor(1, c.x, c.y);
    Screen want = pattern;
    if (c.rows > 0) drawArrowModel(want, c.x, c.y, c.rows);
    EXPECT_TRUE(screenIs(want));
    cursor(0, 0, 0);
    EXPECT_TRUE(screenIs(pattern));
  }
}

// The tip is mapped like any point: window minimum, zoom, origin. The arrow
// is not held to the window's maximum edges; a point whose offset lies far
// beyond the ZoomTable maps off the screen and leaves the arrow hidden.
TEST_P(CursorTest, ArrowFollowsTheWindowZoomAndOrigin) {
  h().call("SetClipWindow", {100, 50, 739, 249});
  h().call("SetOrigin", {10, 20});
  h().call("SetZoom", {3});
  struct Case {
    int x, y;
    int deviceX, deviceY;  // -1: not shown
  };
  const Case cases[] = {
      {107, 58, 12, 22},
      {3100, 80, 1010, 30},  // right of the window
      {30000, 80, -1, -1},   // offset 29,900: device x 9,976
      {32767, 32767, -1, -1},
      {99, 60, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    cursor(1, c.x, c.y);
    Screen want;
    if (c.deviceX >= 0) drawArrowModel(want, c.deviceX, c.deviceY);
    EXPECT_TRUE(screenIs(want));
  }
  h().call("SetZoom", {1});
  h().call(12, words({-4, 0}));  // SetOrigin: the tip would lie left of the screen
  cursor(1, 100, 60);
  EXPECT_EQ(setPixels(), 0);
}

// Size 10 at (100, 100): the bars (100, 90..110) and (90..110, 100) are
// inverted, the centre twice, so it keeps its value; hiding restores.
TEST_P(CursorTest, CrosshairInvertsTwoBarsAroundAGap) {
  paintChecker();
  const Screen pattern = screenNow();
  style(1, 10);
  cursor(1, 100, 100);
  Screen want = pattern;
  toggleCrosshairModel(want, 100, 100, 10);
  EXPECT_TRUE(screenIs(want));
  cursor(0, 100, 100);
  EXPECT_TRUE(screenIs(pattern));

  paintFrameBuffer(0);
  style(1, 3);
  cursor(1, 5, 4);
  EXPECT_EQ(picture(0, 0, 10, 8),
            "...........\n"
            ".....#.....\n"
            ".....#.....\n"
            ".....#.....\n"
            "..###.###..\n"
            ".....#.....\n"
            ".....#.....\n"
            ".....#.....\n"
            "...........\n");

  // Each bar is clipped, zoomed and placed by InvertRect: at zoom 2 the
  // window (0, 0)-(99, 99) shown from device (200, 100), size 6 at
  // (96, 50) gives a bar of 7 rows at x 248 and one of 5 columns (cut at
  // the window's right edge) at y 125.
  style(1, 6);  // hides the crosshair before the mapping changes
  EXPECT_EQ(setPixels(), 0);
  h().call("SetClipWindow", {0, 0, 99, 99});
  h().call("SetOrigin", {200, 100});
  h().call("SetZoom", {2});
  cursor(1, 96, 50);
  EXPECT_EQ(picture(244, 121, 250, 129),
            ".......\n"
            "....#..\n"
            "....#..\n"
            "....#..\n"
            ".###.#.\n"
            "....#..\n"
            "....#..\n"
            "....#..\n"
            ".......\n");
  EXPECT_EQ(setPixels(), 10);
}

// A move erases the old cursor before it draws the new one, so bars or
// arrows that overlap leave exactly the new cursor on the pattern.
TEST_P(CursorTest, MovesEraseBeforeTheyDraw) {
  paintChecker();
  const Screen pattern = screenNow();
  cursor(1, 13, 10);
  cursor(1, 16, 14);
  Screen want = pattern;
  drawArrowModel(want, 16, 14);
  EXPECT_TRUE(screenIs(want));

  style(1, 20);
  EXPECT_TRUE(screenIs(pattern));  // the style change hid the arrow
  cursor(1, 100, 100);
  cursor(1, 104, 102);
  want = pattern;
  toggleCrosshairModel(want, 104, 102, 20);
  EXPECT_TRUE(screenIs(want));
}

// Only the low byte of `show` and of `style` counts; a style change hides
// the cursor in the style it was drawn in and it stays hidden.
TEST_P(CursorTest, ShowAndStyleUseTheirLowBytes) {
  paintChecker();
  const Screen pattern = screenNow();
  cursor(1, 300, 100);
  cursor(0x0100, 400, 100);  // low byte 0: hides only
  EXPECT_TRUE(screenIs(pattern));

  cursor(0x0201, 300, 100);  // low byte 1: shows
  style(0x0105, 4);          // crosshair; the arrow is erased first
  EXPECT_TRUE(screenIs(pattern));
  cursor(0, 0, 0);
  EXPECT_TRUE(screenIs(pattern));  // nothing was shown any more
  cursor(1, 300, 100);
  Screen want = pattern;
  toggleCrosshairModel(want, 300, 100, 4);
  EXPECT_TRUE(screenIs(want));

  style(0x0100, 9);  // back to the arrow: the crosshair is inverted away
  EXPECT_TRUE(screenIs(pattern));
  cursor(1, 300, 100);
  want = pattern;
  drawArrowModel(want, 300, 100);
  EXPECT_TRUE(screenIs(want));
}

// Other calls neither hide nor respect a shown cursor: what they draw
// under the arrow goes when the saved bytes are written back, pixels they
// draw on the crosshair's bars are inverted by the erase, and the bars are
// erased through the window and origin of the erasing call.
TEST_P(CursorTest, DrawingOverAShownCursor) {
  cursor(1, 20, 2);  // tip at x = 20: bytes 2 and 3 of rows 2..16
  h().call("FillRect", {16, 0, 39, 3});
  cursor(0, 0, 0);
  EXPECT_EQ(picture(16, 0, 39, 3),
            "########################\n"
            "########################\n"
            "................########\n"
            "................########\n");

  paintFrameBuffer(0);
  style(1, 2);
  cursor(1, 10, 10);
  h().call("FillRect", {8, 8, 12, 12});
  cursor(0, 0, 0);
  EXPECT_EQ(picture(8, 8, 12, 12),
            "##.##\n"
            "##.##\n"
            "..#..\n"
            "##.##\n"
            "##.##\n");

  // The window moved under a shown crosshair: the erase inverts bars at the
  // new place and the old ones stay.
  paintFrameBuffer(0);
  cursor(1, 10, 10);
  h().call("SetOrigin", {20, 0});
  cursor(0, 0, 0);
  EXPECT_EQ(setPixelsIn(0, 0, 19, 399), 8);
  EXPECT_EQ(setPixelsIn(20, 0, 1279, 399), 8);

  // Closing and opening the display clears the screen but does not hide
  // the arrow: its erase puts back the bytes it covered.
  style(0, 10);
  fullScreenWindow();
  paintFrameBuffer(0xFF);
  cursor(1, 16, 0);
  h().call("CloseDisplay", {});
  open(1);
  fullScreenWindow();
  cursor(0, 0, 0);
  EXPECT_EQ(setPixels(), 15 * 8);
  EXPECT_EQ(setPixelsIn(16, 0, 23, 14), 15 * 8);
}

// Crosshair sizes of 0 and below draw nothing; arms reaching past the end
// of the coordinate range are cut there instead of wrapping around.
TEST_P(CursorTest, CrosshairSizesAtTheEnds) {
  for (int size : {0, -1, -32768}) {
    style(1, size);
    cursor(1, 100, 100);
    EXPECT_EQ(setPixels(), 0) << size;
  }
  h().call("SetClipWindow", {32000, 32368, 32767, 32767});
  style(1, 32767);
  cursor(1, 32767, 32767);  // device (767, 399), the window's far corner
  Screen want;
  for (int d = 0; d < 767; ++d) want.set(d, 399);
  for (int d = 0; d < 399; ++d) want.set(767, d);
  EXPECT_TRUE(screenIs(want));
  cursor(0, 0, 0);
  EXPECT_EQ(setPixels(), 0);
}

// Windows, origins and zooms a host should not set, points at the ends of
// the range, every size: nothing outside the frame buffer is written, and
// hiding a cursor always gives back the screen it was drawn on.
TEST_P(CursorTest, HostileCursorCallsWriteOnlyTheFrameBuffer) {
  paintChecker();
  const Screen pattern = screenNow();
  MemoryGuard guard(h());
  const int windows[][4] = {{0, 0, 1279, 399}, {-32768, -32768, 32767, 32767}, {50, 50, 10, 10}};
  const int origins[][2] = {{0, 0}, {-2000, -5}, {1275, 395}, {32767, 32767}, {-32768, 200}};
  const int points[][2] = {{0, 0}, {-32768, -32768}, {32767, 32767}, {1276, 398}, {-3, 30000}};
  for (const auto& w : windows)
    for (const auto& o : origins)
      for (int z : {1, 3})
        for (int st : {0, 1}) {
          h().call(11, words({w[0], w[1], w[2], w[3]}));
          h().call(12, words({o[0], o[1]}));
          h().call(10, words({z}));
          style(st, st ? 32767 : 10);
          for (const auto& p : points) {
            cursor(1, p[0], p[1]);
            cursor(0, 0, 0);
            ASSERT_TRUE(screenIs(pattern)) << w[0] << " " << o[0] << "," << o[1] << " z" << z << " style " << st
                                           << " at " << p[0] << "," << p[1];
          }
        }
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

WY700_HOST_TESTS(CursorTest);

}  // namespace
}  // namespace wy700::testing

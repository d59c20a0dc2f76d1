// ShowIdent: the identification line at device row 28 from x = 0, drawn
// with the glyph writer regardless of window, origin, zoom and position.
#include "tests/text_test.h"

namespace wy700::testing {
namespace {

class IdentTest : public TextTest {
 protected:
  // The same line drawn as bitmap text with the screen as window.
  std::vector<uint8_t> expectedLine() {
    clearScreen();
    bitmapText("WYse WY-700 Graphics Card 1280x400 B&W", 0, 28);
    bitmapText("   V4.02   12-FEB-91", 304, 28);  // CR and LF follow: they only advance
    const auto out = screen();
    clearScreen();
    return out;
  }
};

TEST_P(IdentTest, WritesBothStringsOnOneLine) {
  const auto want = expectedLine();
  h().call("ShowIdent", {});
  EXPECT_EQ(screen(), want);
  // 58 visible cells between x = 0 and 463 on rows 21 to 28.
  EXPECT_EQ(setPixels(), setPixelsIn(0, 21, 463, 28));
  EXPECT_GT(setPixelsIn(456, 21, 463, 28), 0);  // the final '1'
  EXPECT_EQ(picture(0, 21, 15, 28),
            "#.....#.#.....#.\n"
            "#.....#..#...#..\n"
            "#.....#...#.#...\n"
            "#..#..#....#....\n"
            "#.#.#.#....#....\n"
            "##...##....#....\n"
            "#.....#....#....\n"
            "................\n");
}

TEST_P(IdentTest, IgnoresWindowOriginZoomAndPosition) {
  const auto want = expectedLine();
  window(500, 300, 600, 350);
  origin(200, 100);
  zoom(2);
  moveTo(555, 333);
  h().call("ShowIdent", {});
  EXPECT_EQ(screen(), want);
  zoom(1);
  fullScreenWindow();
  EXPECT_TRUE(positionIs(555, 333));
}

TEST_P(IdentTest, FollowsTheRasterMode) {
  paintFrameBuffer(0xFF);
  h().call("SetXorMode", {});
  h().call("ShowIdent", {});
  EXPECT_EQ(fb(21 * 160), static_cast<uint8_t>(~0x82));  // top row of 'W' toggled
  h().call("ShowIdent", {});
  EXPECT_EQ(screen(), std::vector<uint8_t>(64000, 0xFF));
}

WY700_HOST_TESTS(IdentTest);

}  // namespace
}  // namespace wy700::testing

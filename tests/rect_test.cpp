// ClearRect, FillRect and InvertRect: the shared front end (reject, cut to
// the window, map) and the three writers.
#include <algorithm>
#include <array>
#include <random>

#include "tests/host_test.h"
#include "tests/line_reference.h"

namespace wy700::testing {
namespace {

enum class Op { Clear = 43, Fill = 44, Invert = 45 };

class RectTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    openFullScreen(4);
  }

  void rect(Op op, int x1, int y1, int x2, int y2) { h().call(int(op), words({x1, y1, x2, y2})); }
  void window(int x1, int y1, int x2, int y2) { h().call(11, words({x1, y1, x2, y2})); }
};

struct ByteCase {
  Op op;
  uint8_t paint;  // the whole screen before the call
  int x1, y1, x2, y2;
  std::vector<std::pair<int, uint8_t>> bytes;  // bytes that change
};

TEST_P(RectTest, WritersSetTheGivenBytes) {
  const ByteCase cases[] = {
      {Op::Fill, 0x00, 10, 10, 10, 10, {{10 * 160 + 1, 0x20}}},  // one pixel: a column of one byte
      {Op::Clear, 0xFF, 0, 0, 7, 0, {{0, 0x00}}},                // b = 0, n = 7: RightMask[7] only
      {Op::Invert, 0x00, 3, 0, 5, 0, {{0, 0x1C}}},
      {Op::Invert, 0x00, 6, 0, 17, 0, {{0, 0x03}, {1, 0xFF}, {2, 0xC0}}},
      {Op::Invert, 0xFF, 6, 0, 17, 0, {{0, 0xFC}, {1, 0x00}, {2, 0x3F}}},
      {Op::Clear, 0xFF, 9, 2, 30, 3, {{321, 0x80}, {322, 0}, {323, 0x01}, {481, 0x80}, {482, 0}, {483, 0x01}}},
      {Op::Fill, 0x00, 1272, 399, 1279, 399, {{63999, 0xFF}}},
      {Op::Fill, 0x00, 5, 5, 2, 8, {}},  // corners are not swapped
      {Op::Fill, 0x00, 2, 8, 5, 5, {}},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.op) << ": " << c.x1 << "," << c.y1 << " - " << c.x2 << ","
                                      << c.y2);
    paintFrameBuffer(c.paint);
    rect(c.op, c.x1, c.y1, c.x2, c.y2);
    Screen want;
    std::fill(want.bytes.begin(), want.bytes.end(), c.paint);
    for (auto [offset, value] : c.bytes) want.bytes[offset] = value;
    EXPECT_TRUE(screenIs(want));
  }
}

TEST_P(RectTest, RectanglesAreCutToTheWindowAndMapped) {
  window(100, 100, 199, 199);
  rect(Op::Fill, 50, 150, 150, 500);
  Screen want;
  for (int y = 50; y <= 99; ++y)
    for (int x = 0; x <= 50; ++x) want.set(x, y);
  EXPECT_TRUE(screenIs(want));

  paintFrameBuffer(0);
  window(0, 0, 99, 99);
  h().call("SetZoom", {2});
  rect(Op::Fill, 3, 3, 4, 4);
  EXPECT_EQ(picture(0, 0, 3, 3),
            "....\n"
            ".##.\n"
            ".##.\n"
            "....\n");

  paintFrameBuffer(0);
  h().call("SetOrigin", {20, 10});
  rect(Op::Invert, -50, 90, 7, 300);  // (0, 90)-(7, 99) -> device (20, 55)-(23, 59)
  EXPECT_EQ(setPixelsIn(20, 55, 23, 59), 20);
  EXPECT_EQ(setPixels(), 20);
}

TEST_P(RectTest, OnlyFillRectFollowsTheRasterMode) {
  paintFrameBuffer(0);
  rect(Op::Fill, 0, 0, 11, 1);
  h().call("SetXorMode", {});
  rect(Op::Fill, 4, 0, 7, 2);    // toggles
  rect(Op::Clear, 10, 0, 11, 2);  // still clears
  rect(Op::Invert, 0, 1, 1, 2);   // still toggles, once
  EXPECT_EQ(picture(0, 0, 11, 2),
            "####....##..\n"
            "..##....##..\n"
            "##..####....\n");
  h().call("SetOrMode", {});
  rect(Op::Invert, 0, 0, 11, 0);
  EXPECT_EQ(picture(0, 0, 11, 0), "....####..##\n");
}

TEST_P(RectTest, OneColumnRectangles) {
  paintFrameBuffer(0x00);
  rect(Op::Fill, 13, 2, 13, 6);
  rect(Op::Invert, 14, 3, 14, 5);
  EXPECT_EQ(picture(12, 1, 15, 7),
            "....\n"
            ".#..\n"
            ".##.\n"
            ".##.\n"
            ".##.\n"
            ".#..\n"
            "....\n");
  rect(Op::Clear, 13, 0, 13, 399);
  rect(Op::Invert, 14, 3, 14, 5);
  EXPECT_EQ(setPixels(), 0);
}

// Random rectangles of every width and alignment, each operation in both
// modes, on a patterned screen, against a model built pixel by pixel.
TEST_P(RectTest, EveryRectangleMatchesThePixelModel) {
  std::mt19937 rng(43);
  std::vector<std::array<int, 4>> rects = {
      {0, 0, 1279, 399}, {0, 10, 1279, 12}, {1, 0, 1278, 399}, {8, 5, 15, 5}, {7, 5, 8, 9}, {0, 0, 0, 0}};
  for (int i = 0; i < 40; ++i) {
    std::uniform_int_distribution<int> x(0, 1279), y(0, 399), w(0, i % 3 ? 20 : 1279);
    const int x1 = x(rng), y1 = y(rng);
    rects.push_back({x1, y1, std::min(1279, x1 + w(rng)), std::min(399, y1 + int(w(rng) / 3))});
  }
  paintFrameBuffer(0x5A);
  Screen model = screenNow();
  int n = 0;
  for (const auto& r : rects)
    for (Op op : {Op::Clear, Op::Fill, Op::Invert}) {
      const bool xorMode = (n++ % 2) == 1;
      SCOPED_TRACE(::testing::Message() << int(op) << (xorMode ? " xor " : " or ") << r[0] << "," << r[1]
                                        << " - " << r[2] << "," << r[3]);
      h().call(xorMode ? 46 : 47, {});
      rect(op, r[0], r[1], r[2], r[3]);
      for (int y = r[1]; y <= r[3]; ++y)
        for (int x = r[0]; x <= r[2]; ++x) {
          if (op == Op::Clear) model.clear(x, y);
          if (op == Op::Invert || (op == Op::Fill && xorMode)) model.toggle(x, y);
          if (op == Op::Fill && !xorMode) model.set(x, y);
        }
      ASSERT_TRUE(screenIs(model));
    }
}

// Every width from 1 to 200 pixels (up to 24 whole bytes between the ends)
// from a byte edge, from inside a byte and from its last pixel, each
// rectangle two rows high on rows of its own: narrow rows are written row
// by row, wider ones column by column, and each pixel exactly once.
TEST_P(RectTest, EveryWidthAndAlignmentMatchesThePixelModel) {
  for (Op op : {Op::Clear, Op::Fill, Op::Invert})
    for (bool xorMode : {false, true}) {
      SCOPED_TRACE(::testing::Message() << int(op) << (xorMode ? " xor" : " or"));
      h().call(xorMode ? 46 : 47, {});
      for (int start : {0, 3, 7}) {
        paintFrameBuffer(0x5A);
        Screen model = screenNow();
        for (int width = 1; width <= 200; ++width) {
          const int x1 = start + 8 * (width % 5) + 300 * (width % 3), y1 = 2 * (width - 1);
          const int x2 = x1 + width - 1, y2 = y1 + 1;
          rect(op, x1, y1, x2, y2);
          for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
              if (op == Op::Clear) model.clear(x, y);
              if (op == Op::Invert || (op == Op::Fill && xorMode)) model.toggle(x, y);
              if (op == Op::Fill && !xorMode) model.set(x, y);
            }
        }
        ASSERT_TRUE(screenIs(model)) << "rectangles from pixel " << start << " of a byte";
      }
    }
}

// Windows bigger than the screen, origins that push it off the screen,
// corners at the ends of the 16-bit range: what lands on the device is
// drawn, nothing is written anywhere else.
TEST_P(RectTest, HostileRectanglesWriteOnlyTheFrameBuffer) {
  MemoryGuard guard(h());
  window(-32768, -32768, 32767, 32767);
  rect(Op::Fill, -32768, -32768, 32767, 32767);
  EXPECT_EQ(setPixels(), 1280 * 400);
  rect(Op::Clear, -32768, -32768, 32767, 32767);
  EXPECT_EQ(setPixels(), 0);

  window(0, 0, 99, 99);
  h().call("SetOrigin", {1250, 390});
  rect(Op::Invert, 0, 0, 99, 99);  // device (1250, 390)-(1349, 489): cut to the screen
  EXPECT_EQ(setPixels(), 30 * 10);
  EXPECT_EQ(setPixelsIn(1250, 390, 1279, 399), 30 * 10);

  window(50, 50, 10, 10);  // inverted: nothing
  for (Op op : {Op::Clear, Op::Fill, Op::Invert}) rect(op, 0, 0, 99, 99);
  EXPECT_EQ(setPixels(), 30 * 10);

  const int windows[][4] = {{-32768, -32768, 32767, 32767}, {0, 0, 5000, 3000}, {-100, -100, 10, 10}};
  const int origins[][2] = {{0, 0}, {-2000, -2000}, {1279, 399}, {32767, 32767}, {-32768, 200}};
  const int corners[][4] = {{-32768, -32768, 32767, 32767}, {0, 0, 2000, 900}, {-20, 5, 3000, 5}, {7, -9000, 7, 9000}};
  for (const auto& w : windows)
    for (const auto& o : origins)
      for (int z : {1, 3}) {
        window(w[0], w[1], w[2], w[3]);
        h().call(12, words({o[0], o[1]}));
        h().call(10, words({z}));
        for (const auto& c : corners)
          for (Op op : {Op::Clear, Op::Fill, Op::Invert}) rect(op, c[0], c[1], c[2], c[3]);
      }
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

WY700_HOST_TESTS(RectTest);

}  // namespace
}  // namespace wy700::testing

// Bus lines: the three lines of every direction class, their neighbours at
// zoom 1 and 2, the single line above zoom 2, clipping of each line on its
// own, XOR and the current position.
#include <vector>

#include "tests/line_reference.h"
#include "tests/shapes_test.h"

namespace wy700::testing {
namespace {

struct Line {
  int x1, y1, x2, y2;
};

class BusLineTest : public ShapesTest {
 protected:
  BusLineTest() : ShapesTest(4) {}

  void bus(int x1, int y1, int x2, int y2) { h().call("BusLine", {u(x1), u(y1), u(x2), u(y2)}); }
  void busRel(int dx, int dy) { h().call("BusLineRel", {u(dx), u(dy)}); }

  // The screen the lines give when each is walked in turn: set in OR mode,
  // toggled in XOR mode (so a pixel two of them share is cleared).
  static Screen walked(const std::vector<Line>& lines, bool xorMode) {
    Screen s;
    for (const Line& l : lines)
      for (const Pixel& p : lineWalk(l.x1, l.y1, l.x2, l.y2)) xorMode ? s.toggle(p.first, p.second) : s.set(p.first, p.second);
    return s;
  }
};

struct BusCase {
  Line bus;
  std::vector<Line> lines;  // the lines the bus is drawn as, in order
};

// Zoom 1: each direction class with the lines it is drawn as.
const BusCase kZoom1Cases[] = {
    {{10, 10, 10, 20}, {{9, 10, 9, 20}, {11, 20, 11, 10}, {10, 10, 10, 20}}},      // vertical
    {{10, 20, 10, 10}, {{9, 20, 9, 10}, {11, 10, 11, 20}, {10, 20, 10, 10}}},      // vertical, upward
    {{10, 10, 30, 10}, {{10, 9, 30, 9}, {30, 11, 10, 11}, {10, 10, 30, 10}}},      // horizontal
    {{10, 10, 30, 15}, {{10, 9, 30, 14}, {10, 11, 30, 16}, {10, 10, 30, 15}}},     // flat
    {{10, 10, 15, 30}, {{9, 10, 14, 30}, {11, 10, 16, 30}, {10, 10, 15, 30}}},     // steep
    {{10, 10, 20, 0}, {{9, 10, 20, -1}, {10, 11, 21, 0}, {10, 10, 20, 0}}},        // 45, opposite signs
    {{10, 10, 20, 20}, {{10, 9, 21, 20}, {9, 10, 20, 21}, {10, 10, 20, 20}}},      // 45, equal signs
    {{30, 30, 20, 20}, {{30, 29, 21, 20}, {29, 30, 20, 21}, {30, 30, 20, 20}}},    // 45, both negative
    {{40, 30, 10, 20}, {{40, 29, 10, 19}, {40, 31, 10, 21}, {40, 30, 10, 20}}},    // flat, leftward
    {{5, 5, 5, 5}, {{4, 5, 4, 5}, {6, 5, 6, 5}, {5, 5, 5, 5}}},                    // a point
};

TEST_P(BusLineTest, EachDirectionClassIsItsThreeLines) {
  for (const bool xorMode : {false, true}) {
    if (xorMode) h().call("SetXorMode", {});
    for (const BusCase& c : kZoom1Cases) {
      SCOPED_TRACE(::testing::Message() << (xorMode ? "XOR " : "OR ") << c.bus.x1 << "," << c.bus.y1 << " - "
                                        << c.bus.x2 << "," << c.bus.y2);
      clearScreen();
      // Screen row -1 of the 45-degree case lies above the screen: start
      // it all 40 rows and columns lower, where the window holds it.
      std::vector<Line> shifted;
      for (const Line& l : c.lines) shifted.push_back({l.x1 + 40, l.y1 + 40, l.x2 + 40, l.y2 + 40});
      bus(c.bus.x1 + 40, c.bus.y1 + 40, c.bus.x2 + 40, c.bus.y2 + 40);
      EXPECT_TRUE(screenIs(walked(shifted, xorMode)));
      // No pixel is shared at zoom 1: the XOR screen is the OR screen.
      EXPECT_TRUE(screenIs(walked(shifted, false)));
      EXPECT_TRUE(positionIs(c.bus.x2 + 40, c.bus.y2 + 40));
    }
  }
}

TEST_P(BusLineTest, EndsInPicture) {
  bus(2, 2, 8, 4);  // flat: neighbours above and below
  EXPECT_EQ(picture(0, 0, 10, 6),
            "...........\n"
            "..##.......\n"
            "..#####....\n"
            "..#######..\n"
            "....#####..\n"
            ".......##..\n"
            "...........\n");
  clearScreen();
  bus(2, 2, 6, 6);  // 45 degrees: the neighbouring diagonals, one longer
  EXPECT_EQ(picture(0, 0, 8, 8),
            ".........\n"
            "..#......\n"
            ".###.....\n"
            "..###....\n"
            "...###...\n"
            "....###..\n"
            ".....###.\n"
            "......#..\n"
            ".........\n");
  clearScreen();
  bus(6, 2, 2, 6);  // 45 degrees, opposite signs, leftward: the outer lines one shorter
  EXPECT_EQ(picture(0, 0, 8, 8),
            ".........\n"
            ".........\n"
            ".....##..\n"
            "....###..\n"
            "...###...\n"
            "..###....\n"
            "..##.....\n"
            ".........\n"
            ".........\n");
}

TEST_P(BusLineTest, RelativeBusStartsAtTheCurrentPosition) {
  moveTo(20, 20);
  busRel(6, 0);
  busRel(0, 4);
  EXPECT_EQ(picture(18, 18, 28, 25),
            "...........\n"
            "..#######..\n"
            "..########.\n"
            "..########.\n"
            ".......###.\n"
            ".......###.\n"
            ".......###.\n"
            "...........\n");
  EXPECT_TRUE(positionIs(26, 24));
}

// Zoom 2: neighbours two logical units away, one device pixel; the lines
// are mapped (window and origin at 0, so device = logical div 2).
TEST_P(BusLineTest, AtZoom2TheNeighboursAreOneDevicePixelAway) {
  zoom(2);
  const BusCase cases[] = {
      {{10, 10, 10, 20}, {{4, 5, 4, 10}, {6, 5, 6, 10}, {5, 5, 5, 10}}},
      {{10, 10, 30, 10}, {{5, 4, 15, 4}, {5, 6, 15, 6}, {5, 5, 15, 5}}},
      {{10, 10, 40, 20}, {{5, 4, 20, 9}, {5, 6, 20, 11}, {5, 5, 20, 10}}},
      {{10, 10, 20, 40}, {{4, 5, 9, 20}, {6, 5, 11, 20}, {5, 5, 10, 20}}},
      {{10, 10, 30, 30}, {{5, 4, 16, 15}, {4, 5, 15, 16}, {5, 5, 15, 15}}},
      {{30, 10, 10, 30}, {{14, 5, 5, 14}, {15, 6, 6, 15}, {15, 5, 5, 15}}},
  };
  h().call("SetXorMode", {});
  for (const BusCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bus.x1 << "," << c.bus.y1 << " - " << c.bus.x2 << "," << c.bus.y2);
    clearScreen();
    bus(c.bus.x1, c.bus.y1, c.bus.x2, c.bus.y2);
    EXPECT_TRUE(screenIs(walked(c.lines, true)));
  }
}

// A 45-degree bus at zoom 2 whose ends map onto a vertical device line:
// logical (10, 11)-(11, 12) maps to (5, 5)-(5, 6), its line 1
// (10, 9)-(13, 12) to (5, 4)-(6, 6), whose walk also passes (5, 5). XOR
// toggles that pixel twice and leaves it clear.
TEST_P(BusLineTest, AtZoom2A45DegreeBusCanShareAPixelInXor) {
  zoom(2);
  h().call("SetXorMode", {});
  bus(10, 11, 11, 12);
  EXPECT_TRUE(screenIs(walked({{5, 4, 6, 6}, {4, 5, 5, 7}, {5, 5, 5, 6}}, true)));
  EXPECT_EQ(picture(3, 3, 7, 8),
            ".....\n"
            "..#..\n"
            ".#...\n"
            ".###.\n"
            "..#..\n"
            ".....\n");
}

TEST_P(BusLineTest, AboveZoom2ABusIsOneLine) {
  zoom(3);
  bus(10, 10, 30, 15);
  EXPECT_TRUE(screenIs(walked({{3, 3, 10, 5}}, false)));
  clearScreen();
  bus(30, 30, 30, 60);
  EXPECT_TRUE(screenIs(walked({{10, 10, 10, 20}}, false)));
}

TEST_P(BusLineTest, EachLineIsClippedOnItsOwn) {
  h().call("SetClipWindow", {0, 0, 99, 99});
  bus(0, 10, 0, 20);  // the left neighbour lies outside
  EXPECT_TRUE(screenIs(walked({{1, 10, 1, 20}, {0, 10, 0, 20}}, false)));
  EXPECT_TRUE(positionIs(0, 20));
  bus(50, 99, 80, 90);  // flat along the bottom: the lower neighbour is cut
  EXPECT_TRUE(screenIs(walked({{50, 98, 80, 89}, {53, 99, 80, 91}, {50, 99, 80, 90}}, false)));
  clearScreen();
  bus(-20, 10, -20, 50);  // all three outside: nothing, but the position moves
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(-20, 50));
  h().call("SetClipWindow", {99, 0, 0, 99});  // inverted: nothing, the position still moves
  bus(20, 20, 60, 40);
  EXPECT_EQ(setPixels(), 0);
  h().call("SetClipWindow", {0, 0, 99, 99});
  EXPECT_TRUE(positionIs(60, 40));
}

TEST_P(BusLineTest, DrawnTwiceInXorTheBusVanishes) {
  h().call("SetXorMode", {});
  paintFrameBuffer(0x5A);
  const std::vector<uint8_t> before(h().frameBuffer().begin(), h().frameBuffer().end());
  for (const BusCase& c : kZoom1Cases) {
    bus(c.bus.x1 + 100, c.bus.y1 + 100, c.bus.x2 + 100, c.bus.y2 + 100);
    bus(c.bus.x1 + 100, c.bus.y1 + 100, c.bus.x2 + 100, c.bus.y2 + 100);
  }
  zoom(2);
  bus(10, 11, 11, 12);
  bus(10, 11, 11, 12);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), h().frameBuffer().begin()));
}

}  // namespace

WY700_HOST_TESTS(BusLineTest);

}  // namespace wy700::testing

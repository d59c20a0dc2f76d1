// Thick arcs: a quarter arc row by row, small arcs in pictures, the
// side test and the ends on the axes, every pixel once in XOR, arcs
// against the long-hand walk, clipping, zoom, and huge values.
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "tests/arc_reference.h"
#include "tests/line_reference.h"
#include "tests/shapes_test.h"

namespace wy700::testing {
namespace {

constexpr int DRAW_ARC = 17;

class ThickArcTest : public ShapesTest {
 protected:
  ThickArcTest() : ShapesTest(60) {}

  void arc(const ArcArgs& c) { h().call(DRAW_ARC, words({c.xc, c.yc, c.xs, c.ys, c.xe, c.ye, c.r, c.width})); }

  // The screen an arc gives at zoom 1 through window (x1, y1)-(x2, y2) with
  // the origin on its minimum corner: each row cut to the window.
  static Screen expectedScreen(const ArcRows& rows, int x1, int y1, int x2, int y2, int ox, int oy) {
    Screen s;
    for (const auto& [y, run] : rows) {
      if (y < y1 || y > y2 || run.first > x2 || run.second < x1) continue;
      for (int x = std::max(run.first, x1); x <= std::min(run.second, x2); ++x) s.set(x - x1 + ox, y - y1 + oy);
    }
    return s;
  }

  // The first and last set pixel of row y, (-1, -1) when the row is
  // empty; fails when the row holds more than one run.
  std::pair<int, int> run(int y) const {
    int first = -1, last = -1, runs = 0;
    for (int x = 0; x < 1280; ++x) {
      if (!pixel(x, y)) continue;
      if (x == 0 || !pixel(x - 1, y)) ++runs;
      if (first < 0) first = x;
      last = x;
    }
    EXPECT_LE(runs, 1) << "row " << y;
    return {first, last};
  }
};

TEST_P(ThickArcTest, AQuarterArcRowByRow) {
  arc({100, 100, 150, 100, 100, 150, 20, 5});
  EXPECT_EQ(run(99), std::make_pair(-1, -1));
  EXPECT_EQ(run(100), std::make_pair(120, 124));
  EXPECT_EQ(run(110), std::make_pair(117, 122));
  EXPECT_EQ(run(120), std::make_pair(101, 113));
  EXPECT_EQ(run(124), std::make_pair(101, 101));
  EXPECT_EQ(run(125), std::make_pair(-1, -1));
  EXPECT_TRUE(positionIs(101, 124));
}

// Small arcs, centre marked by the frame of the picture: column 0 of each
// picture is the centre's column xc = 20, row 0 its row yc = 20 (or the
// top row of the arc where it lies above).
TEST_P(ThickArcTest, SmallArcsInPictures) {
  const auto check = [&](const ArcArgs& c) {
    clearScreen();
    arc(c);
    EXPECT_TRUE(screenIs(expectedScreen(arcRows(c), 0, 0, 1279, 399, 0, 0)));
  };
  check({20, 20, 30, 20, 20, 30, 3, 3});  // right, from due right to due down
  EXPECT_EQ(picture(20, 20, 27, 26),
            "...###..\n"
            "...###..\n"
            "..####..\n"
            ".####...\n"
            ".###....\n"
            ".#......\n"
            "........\n");
  check({20, 20, 20, 10, 20, 30, 2, 1});  // right half ring, one pixel thick
  EXPECT_EQ(picture(20, 17, 23, 23),
            "....\n"
            ".#..\n"
            "..#.\n"
            "..#.\n"
            "..#.\n"
            ".#..\n"
            "....\n");
  check({20, 20, 10, 30, 10, 10, 4, 4});  // left side, 45 degrees down to 45 up
  EXPECT_EQ(picture(10, 12, 20, 28),
            "...........\n"
            "...........\n"
            ".....#.....\n"
            "....###....\n"
            "...####....\n"
            "...#####...\n"
            "..#####....\n"
            "..#####....\n"
            "..#####....\n"
            "..#####....\n"
            "..#####....\n"
            "...#####...\n"
            "...#####...\n"
            "....###....\n"
            ".....##....\n"
            "...........\n"
            "...........\n");
}

TEST_P(ThickArcTest, EndsOnTheAxesAndAtTheCentre) {
  // Ends straight above and below: the root of 0 is 1, one pixel off the
  // axis towards the arc's side.
  arc({100, 100, 100, 50, 100, 150, 10, 3});
  EXPECT_EQ(run(88), std::make_pair(101, 101));
  EXPECT_EQ(run(112), std::make_pair(101, 101));
  EXPECT_FALSE(pixel(100, 95));
  clearScreen();
  arc({100, 100, 100, 150, 100, 50, 10, 3});  // the same ends the other way round: left
  EXPECT_EQ(run(88), std::make_pair(99, 99));
  EXPECT_EQ(run(112), std::make_pair(99, 99));
  EXPECT_EQ(setPixelsIn(101, 0, 1279, 399), 0);
  clearScreen();
  arc({100, 100, 100, 100, 100, 100, 10, 5});  // both at the centre: one row, right
  EXPECT_EQ(run(100), std::make_pair(110, 114));
  EXPECT_EQ(setPixels(), 5);
  EXPECT_TRUE(positionIs(114, 100));
}

TEST_P(ThickArcTest, WhatDrawsNothing) {
  const ArcArgs cases[] = {
      {100, 100, 150, 90, 50, 110, 20, 5},  // ends on opposite sides
      {100, 100, 50, 90, 150, 110, 20, 5},
      {100, 100, 150, 100, 100, 150, 0, 5},    // r = 0
      {100, 100, 150, 100, 100, 150, -5, 5},   // r < 0
      {100, 100, 150, 100, 100, 150, 3, -9},   // R = 3 - 9 - 1 < 0
      {2000, 100, 2100, 100, 2000, 200, 20, 5},  // beyond the window
      // The ring's box reaches the screen, but both circles' rows lie more
      // than 32,768 rows below the window's: no row of the arc is kept.
      {0, 20000, 20000, 29000, 20000, 29500, 32700, 61},
  };
  h().call(30, words({7, 8}));
  for (const ArcArgs& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xs << "," << c.ys << " " << c.xe << "," << c.ye << " r " << c.r);
    arc(c);
    EXPECT_EQ(setPixels(), 0);
  }
  EXPECT_TRUE(positionIs(7, 8));  // no row drawn, so the position stays
  window(500, 0, 100, 399);       // inverted in x, rows reaching past both of its edges
  arc({50, 200, 400, 200, 50, 300, 10, 600});
  window(0, 300, 1279, 100);      // inverted in y
  arc({300, 200, 400, 200, 300, 300, 50, 41});
  EXPECT_EQ(setPixels(), 0);
}

TEST_P(ThickArcTest, WidthIsForcedOdd) {
  arc({200, 200, 300, 200, 200, 300, 30, 4});
  const std::vector<uint8_t> four(h().frameBuffer().begin(), h().frameBuffer().end());
  clearScreen();
  arc({200, 200, 300, 200, 200, 300, 30, 5});
  EXPECT_TRUE(std::equal(four.begin(), four.end(), h().frameBuffer().begin()));
  clearScreen();
  arc({200, 200, 300, 200, 200, 300, 30, 1});  // R = r: a ring one pixel thick
  EXPECT_EQ(run(200), std::make_pair(230, 230));
}

// Against the long-hand walk: both sides, the top and bottom of the circle,
// narrow and wide, ends near and far, in OR and in XOR (every pixel of the
// shape toggled once), and the current position.
TEST_P(ThickArcTest, ArcsMatchTheLongHandWalk) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> radius(1, 150), width(1, 40), dir(-300, 300);
  std::vector<ArcArgs> cases = {
      {640, 200, 800, 200, 640, 50, 100, 9},   // up from due right
      {640, 200, 640, 50, 640, 350, 120, 15},  // right half
      {640, 200, 640, 350, 640, 50, 120, 15},  // left half
      {640, 200, 500, 190, 500, 210, 80, 3},   // across due left
      {640, 200, 641, 0, 700, 1, 150, 1},      // near the top
      {640, 200, 639, 399, 600, 398, 150, 7},  // near the bottom, left
      {640, 200, 800, 200, 640, 50, 100, -9},  // a negative width: R = 90 < r
  };
  for (int i = 0; i < 40; ++i)
    cases.push_back({640, 200, 640 + dir(rng), 200 + dir(rng), 640 + dir(rng), 200 + dir(rng), radius(rng), width(rng)});
  for (const bool xorMode : {false, true}) {
    if (xorMode) h().call("SetXorMode", {});
    for (const ArcArgs& c : cases) {
      SCOPED_TRACE(::testing::Message() << (xorMode ? "XOR " : "OR ") << c.xs << "," << c.ys << " " << c.xe << ","
                                        << c.ye << " r " << c.r << " w " << c.width);
      clearScreen();
      arc(c);
      const ArcRows rows = arcRows(c);
      ASSERT_TRUE(screenIs(expectedScreen(rows, 0, 0, 1279, 399, 0, 0)));
      if (!rows.empty()) {
        const auto& last = *rows.rbegin();
        ASSERT_TRUE(positionIs(last.second.second, last.first));
      }
    }
  }
}

// Rows are cut to the window: a row wholly left or right of it is skipped,
// the others cut at its edges; rows above and below it are dropped.
TEST_P(ThickArcTest, ArcsAreCutToTheWindow) {
  const ArcArgs cases[] = {
      {300, 200, 450, 200, 300, 50, 100, 40},   // crosses the right and top edges
      {300, 200, 300, 350, 300, 50, 120, 30},   // left half ring, cut on the left
      {300, 200, 450, 210, 450, 190, 140, 60},  // a wedge through the right edge
      {230, 150, 230, 100, 330, 150, 30, 200},  // wide: rows far beyond the window
      {300, 200, 100, 205, 100, 195, 20, 150},  // left, flat edges through the left edge
      {300, 125, 400, 120, 400, 140, 10, 150},  // flat edges through the top and right edges
  };
  window(200, 120, 420, 300);
  origin(500, 50);
  for (const ArcArgs& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xs << "," << c.ys << " " << c.xe << "," << c.ye);
    clearScreen();
    arc(c);
    EXPECT_TRUE(screenIs(expectedScreen(arcRows(c), 200, 120, 420, 300, 500, 50)));
  }
}

// The current position is the right end of the lowest row drawn as the
// arc has it, also where the window cuts that row. Here the lowest row is
// logical row 97, where the flat lower end edge runs from x 450 to 487 and
// the window ends at 470; at zoom 2 the lowest device row also shows row 96,
// where the edge reaches x 500.
TEST_P(ThickArcTest, ThePositionIsTheRightEndOfTheLowestRowBeforeTheWindowCutsIt) {
  const ArcArgs c = {400, 100, 400, 0, 500, 95, 50, 51};
  const ArcRows rows = arcRows(c);
  ASSERT_EQ(rows.rbegin()->first, 97);
  ASSERT_EQ(rows.rbegin()->second, std::make_pair(450, 487));
  struct Case {
    int zoom, xMax;
    int drawnTo;  // the logical x where the lowest device row drawn ends
    int x, y;     // the position
  };
  for (const Case& k : {Case{1, 470, 470, 487, 97}, Case{2, 470, 470, 500, 97}, Case{1, 1279, 487, 487, 97}}) {
    SCOPED_TRACE(::testing::Message() << "zoom " << k.zoom << ", window to x " << k.xMax);
    zoom(k.zoom);
    window(0, 0, k.xMax, 399);
    clearScreen();
    arc(c);
    EXPECT_EQ(setPixelsIn(0, 97 / k.zoom + 1, 1279, 399), 0);
    EXPECT_EQ(setPixelsIn(k.xMax / k.zoom + 1, 0, 1279, 399), 0);
    EXPECT_EQ(run(97 / k.zoom), std::make_pair(450 / k.zoom, k.drawnTo / k.zoom));
    zoom(1);  // the position is logical; the probe draws at zoom 1
    EXPECT_TRUE(positionIs(k.x, k.y));
  }
}

// At zoom z each device row is drawn once, from the least to the greatest
// column of the logical rows it shows, as for the other filled shapes; so
// XOR toggles every pixel once at every zoom.
TEST_P(ThickArcTest, AtZoomAboveOneEachDeviceRowIsDrawnOnce) {
  const ArcArgs cases[] = {
      {600, 400, 900, 400, 600, 700, 200, 41},
      {600, 400, 600, 100, 600, 700, 250, 3},
      {600, 400, 300, 350, 300, 450, 150, 99},
      // At zoom 5 logical rows 400..404 share a device row, and only the
      // centre's row reaches column 605 (device 121).
      {603, 402, 603, 300, 603, 500, 2, 1},
  };
  for (const int z : {2, 3, 5}) {
    zoom(z);
    window(0, 0, 1280 * z - 1, 400 * z - 1);
    h().call("SetXorMode", {});
    for (const ArcArgs& c : cases) {
      SCOPED_TRACE(::testing::Message() << "zoom " << z << " " << c.xs << "," << c.ys << " r " << c.r);
      clearScreen();
      arc(c);
      std::map<int, std::pair<int, int>> device;
      for (const auto& [y, run] : arcRows(c)) {
        if (y < 0 || run.second < 0) continue;
        const int a = std::max(run.first, 0) / z, b = std::min(run.second, 1280 * z - 1) / z;
        auto [it, fresh] = device.try_emplace(y / z, a, b);
        it->second.first = std::min(it->second.first, a);
        it->second.second = std::max(it->second.second, b);
      }
      Screen want;
      for (const auto& [y, run] : device)
        if (y < 400)
          for (int x = run.first; x <= run.second; ++x) want.set(x, y);
      EXPECT_TRUE(screenIs(want));
    }
  }
}

// A tall window at zoom 4: rows far below logical row 400 - originY are
// still filled.
TEST_P(ThickArcTest, AtZoomRowsBelowTheFirst400AreFilled) {
  zoom(4);
  window(0, 0, 5119, 1599);
  arc({800, 1200, 800, 1000, 1000, 1200, 180, 11});  // logical rows 1010..1200
  EXPECT_EQ(run(251), std::make_pair(-1, -1));
  EXPECT_EQ(run(252).first, 200);                 // x 801 on row 1010
  EXPECT_EQ(run(300), std::make_pair(245, 247));  // the end edge, x 980..990
  EXPECT_EQ(run(301), std::make_pair(-1, -1));
}

// Huge radii and widths, far centres and far ends: nothing faults or hangs,
// nothing is written outside the driver's memory, and what lies on the
// screen is drawn.
TEST_P(ThickArcTest, HugeValuesStaySafe) {
  MemoryGuard guard(h());
  const ArcArgs cases[] = {
      {640, 200, 700, 200, 640, 300, 32767, 32767},
      {640, 200, 700, 200, 640, 300, 1, 0x7FFF},
      {640, 200, 640, 100, 640, 300, 100, 0xFFFF},
      {-32768, -32768, 32767, 32767, 32767, -32768, 32000, 32767},
      {32767, 200, -32768, 190, -32768, 210, 30000, 3000},
      {640, 200, -32768, -32768, 32767, -32768, 50, 30000},
      {640, 200, 32767, 201, 32767, 199, 30000, 32767},
  };
  for (const ArcArgs& c : cases) arc(c);
  EXPECT_TRUE(guard.onlyAllowedChanged());
  // A ring around a centre far below the screen: its top crosses rows
  // 190..209, as the long-hand walk of the same arc has it.
  clearScreen();
  const ArcArgs far = {640, 32767, 640, 0, 1400, 400, 32567, 11};
  arc(far);
  EXPECT_TRUE(screenIs(expectedScreen(arcRows(far), 0, 0, 1279, 399, 0, 0)));
  EXPECT_GT(setPixels(), 0);
}

}  // namespace

WY700_HOST_TESTS(ThickArcTest);

}  // namespace wy700::testing

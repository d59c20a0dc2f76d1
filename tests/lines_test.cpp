// Solid and dashed lines: the device writers' pixel sets (seen through
// DrawLine / DashedLine with a full-screen window at zoom 1, where logical
// and device points coincide), clipping, mapping and the current position.
#include <algorithm>
#include <array>
#include <random>

#include "tests/host_test.h"
#include "tests/line_reference.h"

namespace wy700::testing {
namespace {

class LinesTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    openFullScreen(8);
  }

  void line(int x1, int y1, int x2, int y2) { h().call(28, words({x1, y1, x2, y2})); }
  void dashed(int x1, int y1, int x2, int y2) { h().call(23, words({x1, y1, x2, y2})); }
  void lineRel(int dx, int dy) { h().call(29, words({dx, dy})); }
  void dashedRel(int dx, int dy) { h().call(24, words({dx, dy})); }
  void window(int x1, int y1, int x2, int y2) { h().call(11, words({x1, y1, x2, y2})); }
  void moveTo(int x, int y) { h().call(30, words({x, y})); }
  void moveRel(int dx, int dy) { h().call(31, words({dx, dy})); }
  void zoom(int z) { h().call(10, words({z})); }
  void clearScreen() { paintFrameBuffer(0); }

  // In XOR mode, on a clear screen: each line drawn gives exactly the
  // reference walk's pixels, and drawn again clears the screen.
  void expectXorRoundTrips(const std::vector<std::array<int, 4>>& lines, bool dashedLines) {
    h().call("SetXorMode", {});
    for (const auto& l : lines) {
      SCOPED_TRACE(::testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
      Screen want;
      want.set(dashedLines ? dashedWalk(l[0], l[1], l[2], l[3]) : lineWalk(l[0], l[1], l[2], l[3]));
      for (int pass = 0; pass < 2; ++pass) {
        if (dashedLines)
          dashed(l[0], l[1], l[2], l[3]);
        else
          line(l[0], l[1], l[2], l[3]);
        ASSERT_TRUE(screenIs(pass == 0 ? want : Screen{}));
      }
    }
  }

  std::vector<Pixel> sorted(std::vector<Pixel> p) const {
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
  }
  std::vector<Pixel> drawn() const { return sorted(setPixelList()); }

};

// ---------------------------------------------------------------------------
// Device writers (window = screen, zoom 1: logical points are device points)

struct PixelCase {
  int x1, y1, x2, y2;
  std::vector<Pixel> pixels;
};

TEST_P(LinesTest, SolidLinesSetTheGivenPixels) {
  const PixelCase cases[] = {
      {5, 3, 5, 3, {{5, 3}}},
      // x-major: exact halves keep the start row, so not (1, 1) and (3, 2)
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {0, 5, 5, 0, {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}}},
      {7, 2, 9, 4, {{7, 2}, {8, 3}, {9, 4}}},  // diagonal across a byte edge
      {9, 2, 7, 4, {{7, 4}, {8, 3}, {9, 2}}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    clearScreen();
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(drawn(), sorted(c.pixels));
  }
}

TEST_P(LinesTest, ShallowLinesStepTheMinorAxisOnlyPastHalves) {
  line(0, 0, 12, 3);
  EXPECT_EQ(picture(0, 0, 12, 3),
            "###..........\n"
            "...####......\n"
            ".......####..\n"
            "...........##\n");
}

struct ByteCase {
  int x1, x2;
  std::vector<std::pair<int, uint8_t>> bytes;  // offset, value; all others 0
};

TEST_P(LinesTest, HorizontalRunsAreWrittenByteAtATime) {
  const ByteCase cases[] = {
      {2, 5, {{0, 0x3C}}},
      {3, 12, {{0, 0x1F}, {1, 0xF8}}},
      {0, 15, {{0, 0xFF}, {1, 0xFF}}},
      {0, 7, {{0, 0xFF}}},
      {7, 8, {{0, 0x01}, {1, 0x80}}},
      {5, 40, {{0, 0x07}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}, {4, 0xFF}, {5, 0x80}}},
      {1272, 1279, {{159, 0xFF}}},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << ".." << c.x2);
    clearScreen();
    line(c.x1, 0, c.x2, 0);
    Screen want;
    for (auto [offset, value] : c.bytes) want.bytes[offset] = value;
    EXPECT_TRUE(screenIs(want));
  }
}

// Every slope and direction, each pixel of the walk's closed form; in XOR
// mode the same line drawn again clears the screen.
TEST_P(LinesTest, EveryKindOfSolidLineMatchesTheWalkAndUndoesInXor) {
  std::mt19937 rng(5);
  std::vector<std::array<int, 4>> lines = {
      {0, 0, 1279, 399}, {1279, 0, 0, 399}, {0, 399, 1279, 399}, {1279, 0, 1279, 399},
      {100, 100, 500, 101}, {100, 101, 101, 399}, {640, 200, 240, 0}, {3, 9, 3, 9},
  };
  for (int i = 0; i < 60; ++i) {
    std::uniform_int_distribution<int> x(0, 1279), y(0, 399), near(-40, 40);
    const int x1 = x(rng), y1 = y(rng);
    if (i % 2)
      lines.push_back({x1, y1, std::clamp(x1 + near(rng), 0, 1279), std::clamp(y1 + near(rng), 0, 399)});
    else
      lines.push_back({x1, y1, x(rng), y(rng)});
  }
  expectXorRoundTrips(lines, false);
}

// Lines whose major axis is 24 or more times the minor one are drawn a run
// at a time in the image (a row's or a column's pixels together): every
// pixel is still the walk's, in all four directions, from every bit of a
// byte, with exact halves, the last run cut short, lines across the whole
// screen in two to four rows or columns and lines just below the ratio.
// In XOR mode the same line drawn again clears the screen; in OR mode it
// adds to what is there.
TEST_P(LinesTest, LongRunLinesMatchTheWalkInXorAndOr) {
  std::mt19937 rng(19);
  std::vector<std::array<int, 4>> lines = {
      {0, 0, 1279, 1},    {1279, 0, 0, 1},     {0, 399, 1279, 397},  {1279, 399, 0, 396},   {0, 0, 1279, 3},
      {5, 0, 6, 399},     {6, 0, 5, 399},      {1279, 0, 1277, 399}, {0, 399, 2, 0},        {0, 0, 48, 2},
      {7, 10, 31, 11},    {100, 0, 101, 24},   {101, 0, 100, 23},    {640, 200, 712, 197},  {9, 9, 10, 33},
      {200, 100, 201, 7}, {300, 50, 1279, 51}, {0, 0, 1279, 53},     {17, 399, 1279, 346},
  };
  const int ratios[] = {22, 23, 24, 24, 25, 26, 31, 48, 100};
  for (int i = 0; i < 120; ++i) {
    std::uniform_int_distribution<int> minorOf(1, i % 3 == 0 ? 3 : 40), pick(0, 8), slack(0, 30), side(0, 1);
    const bool shallow = i % 2 == 0;
    const int limit = shallow ? 1279 : 399;
    const int minor = std::min(minorOf(rng), shallow ? 40 : 12);
    const int major = std::min(limit, minor * ratios[pick(rng)] + slack(rng) % (minor + 1));
    const int minorLimit = shallow ? 399 : 1279;
    std::uniform_int_distribution<int> majorAt(0, limit - major), minorAt(0, minorLimit - minor);
    int a1 = majorAt(rng), b1 = minorAt(rng), a2 = a1 + major, b2 = b1 + minor;
    if (side(rng)) std::swap(b1, b2);
    if (side(rng)) std::swap(a1, a2), std::swap(b1, b2);
    if (shallow)
      lines.push_back({a1, b1, a2, b2});
    else
      lines.push_back({b1, a1, b2, a2});
  }
  expectXorRoundTrips(lines, false);
  h().call("SetOrMode", {});
  for (std::size_t i = 0; i < lines.size(); i += 7) {
    const auto& l = lines[i];
    SCOPED_TRACE(::testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
    paintFrameBuffer(0x41);
    Screen want;
    want.bytes.assign(want.bytes.size(), 0x41);
    want.set(lineWalk(l[0], l[1], l[2], l[3]));
    line(l[0], l[1], l[2], l[3]);
    ASSERT_TRUE(screenIs(want));
  }
}

TEST_P(LinesTest, OrModeAddsToWhatIsThere) {
  paintFrameBuffer(0x55);
  line(0, 0, 15, 0);
  EXPECT_EQ(fb(0), 0xFF);
  EXPECT_EQ(fb(1), 0xFF);
  EXPECT_EQ(fb(2), 0x55);
  line(0, 0, 15, 0);
  EXPECT_EQ(fb(0), 0xFF);
}

TEST_P(LinesTest, DashedLinesSetTwoPixelsOfEveryFour) {
  const PixelCase cases[] = {
      {0, 0, 9, 0, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}}},
      {9, 0, 0, 0, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}}},
      {0, 0, 0, 9, {{0, 0}, {0, 1}, {0, 4}, {0, 5}, {0, 8}, {0, 9}}},
      {0, 5, 5, 0, {{0, 5}, {1, 4}, {4, 1}, {5, 0}}},  // walked from the smaller x
      {0, 0, 3, 7, {{0, 0}, {0, 1}, {2, 4}, {2, 5}}},
      {7, 7, 7, 7, {{7, 7}}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    clearScreen();
    dashed(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(drawn(), sorted(c.pixels));
  }
}

TEST_P(LinesTest, DashPatternRestartsOnEveryCall) {
  dashed(0, 0, 5, 0);
  dashedRel(6, 0);  // from (5, 0): on at 5, 6 and 9, 10
  EXPECT_EQ(picture(0, 0, 11, 0), "##..###..##.\n");
}

TEST_P(LinesTest, EveryKindOfDashedLineMatchesTheWalkAndUndoesInXor) {
  std::mt19937 rng(7);
  std::vector<std::array<int, 4>> lines = {{0, 0, 1279, 399}, {1279, 0, 0, 399}, {5, 5, 105, 105},
                                           {105, 5, 5, 105},  {0, 3, 1279, 3},   {9, 0, 9, 399}};
  for (int i = 0; i < 40; ++i) {
    std::uniform_int_distribution<int> x(0, 1279), y(0, 399);
    lines.push_back({x(rng), y(rng), x(rng), y(rng)});
  }
  expectXorRoundTrips(lines, true);
}

// Flat dashed lines of every length from 1 to 13 pixels, each ending at a
// different point of the two-on, two-off pattern, in both modes and both
// directions: the last part of a dash is plotted and nothing past the end.
TEST_P(LinesTest, DashedLinesEndAnywhereInThePattern) {
  for (bool xorMode : {false, true}) {
    h().call(xorMode ? 46 : 47, {});
    for (int n = 1; n <= 13; ++n) {
      SCOPED_TRACE(::testing::Message() << n << " pixels" << (xorMode ? ", xor" : ", or"));
      const int x1 = 100 + n, y1 = 10 * n, x2 = x1 + n - 1, y2 = y1 + (n - 1) / 3;
      for (bool reversed : {false, true}) {
        clearScreen();
        if (reversed)
          dashed(x2, y2, x1, y1);
        else
          dashed(x1, y1, x2, y2);
        EXPECT_EQ(drawn(), sorted(dashedWalk(x1, y1, x2, y2)));
      }
    }
  }
  clearScreen();
  dashed(200, 7, 212, 7);
  EXPECT_EQ(picture(200, 7, 213, 7), "##..##..##..#.\n");
}

// Lines inside the window take a quicker path than clipped ones; wherever
// the window, origin and zoom put them they must land where the clipper
// and the held 32-bit mapping put them: drawn when both device ends are on
// the screen, dropped when either end lies past 32,767 or below 0.
TEST_P(LinesTest, UnclippedLinesMapLikeClippedOnes) {
  struct Case {
    int window[4];
    int origin[2];
    int zoom;
    int line[4];
    bool drawn;
    int device[4];
  };
  const Case cases[] = {
      // window extents of 0x7FFF and 0x8000 (the latter too wide for the
      // quick test): the same line lands on the same pixels
      {{-32767, 0, 0, 399}, {0, 0}, 1, {-32667, 10, -32567, 50}, true, {100, 10, 200, 50}},
      {{-32768, 0, 0, 399}, {0, 0}, 1, {-32668, 10, -32568, 50}, true, {100, 10, 200, 50}},
      {{0, -32768, 32767, 32767}, {0, 0}, 1, {5, -32768, 9, -32700}, true, {5, 0, 9, 68}},
      // an origin that pushes the far end past 32,767: not drawn at all
      {{0, 0, 32767, 399}, {32000, 0}, 1, {0, 5, 30000, 9}, false},
      {{0, 0, 32767, 399}, {32767, 0}, 1, {0, 5, 10, 5}, false},
      {{0, 0, 32767, 399}, {0, 32767}, 1, {3, 0, 3, 10}, false},
      {{0, 0, 32767, 399}, {-32768, 0}, 1, {32767, 5, 32767, 9}, false},
      {{0, 0, 1279, 399}, {-100, -10}, 1, {50, 5, 300, 200}, false},
      {{0, 0, 1279, 399}, {-100, -10}, 1, {150, 15, 300, 200}, true, {50, 5, 200, 190}},
      // zoomed: the table's value plus the origin
      {{100, 50, 739, 249}, {10, 20}, 3, {107, 58, 400, 100}, true, {12, 22, 110, 36}},
      {{0, 0, 32767, 32767}, {1200, 390}, 4, {0, 0, 300, 30}, true, {1200, 390, 1275, 397}},
      {{0, 0, 32767, 32767}, {1200, 390}, 4, {0, 0, 400, 30}, false},
      // one pixel when the zoomed ends meet; a zero-length line
      {{0, 0, 99, 99}, {0, 0}, 4, {8, 0, 11, 3}, true, {2, 0, 2, 0}},
      {{0, 0, 1279, 399}, {0, 0}, 1, {1279, 399, 1279, 399}, true, {1279, 399, 1279, 399}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "window " << c.window[0] << "," << c.window[1] << " - " << c.window[2]
                                      << "," << c.window[3] << " origin " << c.origin[0] << "," << c.origin[1]
                                      << " zoom " << c.zoom << " line " << c.line[0] << "," << c.line[1] << " - "
                                      << c.line[2] << "," << c.line[3]);
    window(c.window[0], c.window[1], c.window[2], c.window[3]);
    h().call(12, words({c.origin[0], c.origin[1]}));
    zoom(c.zoom);
    std::vector<Pixel> want;
    if (c.drawn) want = sorted(lineWalk(c.device[0], c.device[1], c.device[2], c.device[3]));
    clearScreen();
    line(c.line[0], c.line[1], c.line[2], c.line[3]);
    EXPECT_EQ(drawn(), want);
    clearScreen();
    dashed(c.line[0], c.line[1], c.line[2], c.line[3]);
    EXPECT_EQ(drawn(), c.drawn ? sorted(dashedWalk(c.device[0], c.device[1], c.device[2], c.device[3]))
                               : std::vector<Pixel>{});
    clearScreen();
    moveTo(c.line[0], c.line[1]);
    lineRel(c.line[2] - c.line[0], c.line[3] - c.line[1]);
    EXPECT_EQ(drawn(), want);
    window(0, 0, 1279, 399);  // where positionIs looks
    h().call(12, words({0, 0}));
    zoom(1);
    EXPECT_TRUE(positionIs(static_cast<int16_t>(c.line[2]), static_cast<int16_t>(c.line[3])));
  }
}

// ---------------------------------------------------------------------------
// Clipping (window (0, 0)-(99, 99), zoom 1, origin 0)

struct ClipCase {
  int x1, y1, x2, y2;
  bool drawn;
  int dx1, dy1, dx2, dy2;  // the device line the clipped ends give
};

const ClipCase kClipCases[] = {
    {5, 5, 5, 5, true, 5, 5, 5, 5},
    {120, 10, 150, 40, false},
    // exact crossing 64.7; q = -15.3 truncated toward zero gives 65
    {50, 50, 150, 80, true, 99, 65, 50, 50},
    {50, 50, 150, 20, true, 99, 35, 50, 50},  // q = 15.3 -> 15
    // start moved to (0, 25), then the end to (148, 99) and on to (99, 75)
    {-50, 0, 150, 100, true, 99, 75, 0, 25},
    {-50, 50, 50, 150, false},  // the start lands on (0, 100), beyond the window
    {30, 80, 30, 10, true, 30, 10, 30, 80},
    {60, 40, 10, 40, true, 10, 40, 60, 40},
    {-10, 120, 120, -10, true, 99, 11, 11, 99},
    {99, -1, 99, 100, true, 99, 0, 99, 99},
    {100, -5, 100, 105, false},
    {-5, 99, 200, 99, true, 0, 99, 99, 99},
    {-5, 100, 200, 100, false},
};

TEST_P(LinesTest, SolidLinesAreClippedExactly) {
  window(0, 0, 99, 99);
  for (const ClipCase& c : kClipCases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    clearScreen();
    line(c.x1, c.y1, c.x2, c.y2);
    Screen want;
    if (c.drawn) want.set(lineWalk(c.dx1, c.dy1, c.dx2, c.dy2));
    EXPECT_TRUE(screenIs(want));
    EXPECT_TRUE(positionIs(c.x2, c.y2));
  }
}

TEST_P(LinesTest, DashedLinesAreClippedTheSameWay) {
  window(0, 0, 99, 99);
  for (const ClipCase& c : kClipCases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    clearScreen();
    dashed(c.x1, c.y1, c.x2, c.y2);
    Screen want;
    if (c.drawn) want.set(dashedWalk(c.dx1, c.dy1, c.dx2, c.dy2));
    EXPECT_TRUE(screenIs(want));
    EXPECT_TRUE(positionIs(c.x2, c.y2));
  }
}

TEST_P(LinesTest, ClippedLineInPicture) {
  window(2, 1, 9, 4);
  h().call("SetOrigin", {2, 1});  // device pixels = logical points
  line(0, 0, 12, 6);
  // Clipped in logical units to (2, 1)-(8, 4), then walked: (9, 4), which
  // the unclipped line would set inside the window, is not drawn.
  EXPECT_EQ(picture(0, 0, 12, 6),
            ".............\n"
            "..##.........\n"
            "....##.......\n"
            "......##.....\n"
            "........#....\n"
            ".............\n"
            ".............\n");
}

TEST_P(LinesTest, RelativeLinesStartAtTheCurrentPositionAndMoveIt) {
  moveTo(10, 20);
  lineRel(5, 0);
  lineRel(0, 3);
  dashedRel(-5, 0);
  EXPECT_EQ(picture(10, 20, 15, 23),
            "######\n"
            ".....#\n"
            ".....#\n"
            "##..##\n");
  EXPECT_TRUE(positionIs(10, 23));
}

TEST_P(LinesTest, MoveRelWrapsAndTheSetUpCallsLeaveThePositionAlone) {
  moveTo(32767, 10);
  moveRel(1, 0);
  EXPECT_TRUE(positionIs(-32768, 10));
  moveTo(30, 40);
  window(5, 5, 50, 50);
  h().call("SetOrigin", {3, 3});
  zoom(2);
  zoom(1);
  fullScreenWindow();
  EXPECT_TRUE(positionIs(30, 40));
}

TEST_P(LinesTest, ZeroLengthLineOutsideTheWindowDrawsNothing) {
  window(0, 0, 99, 99);
  moveTo(150, 50);
  lineRel(0, 0);
  dashedRel(0, 0);
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(150, 50));
}

TEST_P(LinesTest, ZoomedEndsOnOnePixelGiveThatPixel) {
  window(0, 0, 99, 99);
  zoom(4);
  line(8, 0, 11, 3);
  EXPECT_EQ(drawn(), (std::vector<Pixel>{{2, 0}}));
  clearScreen();
  line(8, 0, 9, 30);
  EXPECT_EQ(drawn(), sorted(lineWalk(2, 0, 2, 7)));
  clearScreen();
  dashed(8, 30, 9, 0);
  EXPECT_EQ(drawn(), sorted(dashedWalk(2, 0, 2, 7)));
}

TEST_P(LinesTest, ZoomAndOriginMapBothEnds) {
  window(100, 50, 739, 249);
  h().call("SetOrigin", {10, 20});
  zoom(3);
  line(107, 58, 400, 100);  // (12, 22) to (110, 36)
  EXPECT_EQ(drawn(), sorted(lineWalk(12, 22, 110, 36)));
}

// Ends so far apart that their differences need 17 bits: clipping still
// gives the exact truncated crossings.
TEST_P(LinesTest, FarApartEndsClipWithoutOverflow) {
  window(0, 0, 99, 99);
  const ClipCase cases[] = {
      {-30000, -30000, 30000, 30000, true, 0, 0, 99, 99},
      {-32768, -32768, 32767, 32767, true, 0, 0, 99, 99},
      // start: y = 99 * 32768 / 65535 = 49.5 -> 49; end: 99 - 49.8 -> 50
      {-32768, 0, 32767, 99, true, 0, 49, 99, 50},
      {32767, 99, -32768, 0, true, 0, 49, 99, 50},
      {-32768, 5, 32767, 5, true, 0, 5, 99, 5},
      {40, -32768, 40, 32767, true, 40, 0, 40, 99},
      {-32668, 32767, 32767, -32668, true, 0, 99, 99, 0},
      {-32768, 32767, -32768, -32768, false},
      {32767, -32768, 32767, 32767, false},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    MemoryGuard guard(h());
    clearScreen();
    line(c.x1, c.y1, c.x2, c.y2);
    Screen want;
    if (c.drawn) want.set(lineWalk(c.dx1, c.dy1, c.dx2, c.dy2));
    EXPECT_TRUE(screenIs(want));
    clearScreen();
    dashed(c.x1, c.y1, c.x2, c.y2);
    Screen wantDashed;
    if (c.drawn) wantDashed.set(dashedWalk(c.dx1, c.dy1, c.dx2, c.dy2));
    EXPECT_TRUE(screenIs(wantDashed));
    EXPECT_TRUE(guard.onlyAllowedChanged());
  }
}

TEST_P(LinesTest, RelativeEndsWrapAround) {
  window(0, 0, 99, 99);
  moveTo(32767, 10);
  lineRel(1, 0);  // to (-32768, 10): a line across the whole 16-bit range
  EXPECT_TRUE(positionIs(-32768, 10));
  clearScreen();
  moveTo(32000, 10);
  lineRel(2000, 0);  // wraps to -31536: the line runs back through the window
  EXPECT_EQ(drawn(), sorted(lineWalk(0, 10, 99, 10)));
}

// Windows the host should never set: inverted ones draw nothing; windows
// bigger than the screen, and origins that push the window off it, draw
// what lands on the device and never write past the frame buffer.
TEST_P(LinesTest, HostileWindowsAndOriginsWriteOnlyTheFrameBuffer) {
  MemoryGuard guard(h());
  window(50, 0, 10, 99);
  line(0, 0, 99, 99);
  dashed(0, 0, 99, 99);
  line(30, 0, 30, 99);
  line(0, 30, 99, 30);
  window(0, 99, 99, 0);
  line(0, 0, 99, 99);
  line(0, 30, 99, 30);
  dashed(0, 30, 99, 30);
  EXPECT_EQ(setPixels(), 0);

  const int windows[][4] = {{-32768, -32768, 32767, 32767}, {0, 0, 5000, 5000}, {-3000, -3000, 100, 100}};
  const int origins[][2] = {{0, 0}, {-500, -200}, {1200, 350}, {32767, 32767}, {-32768, -32768}};
  const int lines[][4] = {{-32768, -32768, 32767, 32767}, {0, 0, 2000, 900},    {-20, 5, 3000, 5},
                          {7, -9000, 7, 9000},            {1279, 399, 1280, 400}, {300, 300, -300, 300}};
  for (const auto& w : windows)
    for (const auto& o : origins)
      for (int z : {1, 3, 8}) {
        window(w[0], w[1], w[2], w[3]);
        h().call(12, words({o[0], o[1]}));
        zoom(z);
        for (const auto& l : lines) {
          line(l[0], l[1], l[2], l[3]);
          dashed(l[0], l[1], l[2], l[3]);
          lineRel(l[2], l[3]);
        }
      }
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

WY700_HOST_TESTS(LinesTest);

}  // namespace
}  // namespace wy700::testing

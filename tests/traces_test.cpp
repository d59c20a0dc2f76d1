// Wide lines: corners for every kind of slope (the worked numbers), the
// three styles and three fills, round ends, XOR, the span table's rows and
// bounds, clipping, zoom and inputs far larger than the screen.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <random>

#include "tests/shapes_test.h"

namespace wy700::testing {
namespace {

// The scan fill of a general slope as the algorithm states it, for traces
// within its numeric range at zoom 1 with the screen as the window: the
// corners through the Newton root, every pixel of the four edges walked,
// each row drawn from its least to its greatest x, cut to the screen.
std::vector<uint8_t> referenceScanFill(long x1, long y1, long x2, long y2, long width) {
  const long w = width | 1, dx = x2 - x1, dy = y2 - y1;
  const unsigned long sq = static_cast<unsigned long>(dx * dx + dy * dy);
  unsigned long g = static_cast<unsigned long>(std::max(std::labs(dx), std::labs(dy))), next = g;
  for (int round = 0; round < 8; ++round) {
    if (g == 0) g = 1;
    unsigned long q = sq / g;
    if (2 * (sq % g) >= g) ++q;
    next = (g + q) >> 1;
    if (next == g) break;
    g = next;
  }
  const unsigned long l = next == 0 ? 1 : next;
  auto half = [&](unsigned long n) { return static_cast<long>((n / l + (2 * (n % l) >= l ? 1 : 0)) >> 1); };
  const long ox = dy < 0 ? -half(w * std::labs(dy)) : half(w * std::labs(dy));
  const long oy = dx > 0 ? -half(w * std::labs(dx)) : half(w * std::labs(dx));
  const long px[4] = {x1 + ox, x1 - ox, x2 + ox, x2 - ox}, py[4] = {y1 + oy, y1 - oy, y2 + oy, y2 - oy};
  std::vector<long> lo(400, 1L << 40), hi(400, -(1L << 40));
  auto edge = [&](int a, int b) {
    long ax = px[a], ay = py[a], bx = px[b], by = py[b];
    const long m = std::labs(bx - ax), n = std::labs(by - ay);
    auto put = [&](long x, long y) {
      if (y >= 0 && y < 400) lo[y] = std::min(lo[y], x), hi[y] = std::max(hi[y], x);
    };
    if (m >= n) {
      if (bx < ax) std::swap(ax, bx), std::swap(ay, by);
      const long s = by >= ay ? 1 : -1;
      for (long k = 0; k <= m; ++k) put(ax + k, m == 0 ? ay : ay + s * ((2 * n * k + m - 1) / (2 * m)));
    } else {
      if (by < ay) std::swap(ax, bx), std::swap(ay, by);
      const long s = bx >= ax ? 1 : -1;
      for (long k = 0; k <= n; ++k) put(ax + s * ((2 * m * k + n - 1) / (2 * n)), ay + k);
    }
  };
  edge(0, 2), edge(0, 1), edge(1, 3), edge(2, 3);
  std::vector<uint8_t> screen(64000, 0);
  for (int y = 0; y < 400; ++y)
    for (long x = std::max(lo[y], 0L); x <= std::min(hi[y], 1279L); ++x)
      screen[y * 160 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return screen;
}

struct Corners {
  std::array<int, 2> p1, p2, p3, p4;
};

class TracesTest : public ShapesTest {
 protected:
  // The window (-100, -100)-(1179, 299) at the origin: device = logical + 100.
  void shiftedWindow() {
    window(-100, -100, 1179, 299);
    origin(0, 0);
  }
  // The outline a trace with these corners must draw: its four edges.
  std::vector<uint8_t> edgesOf(const Corners& c) {
    clearScreen();
    line(c.p1[0], c.p1[1], c.p2[0], c.p2[1]);
    line(c.p1[0], c.p1[1], c.p3[0], c.p3[1]);
    line(c.p4[0], c.p4[1], c.p2[0], c.p2[1]);
    line(c.p4[0], c.p4[1], c.p3[0], c.p3[1]);
    const auto s = screen();
    clearScreen();
    return s;
  }

 public:
  void lineHeld(int x1, int y1, int x2, int y2) { line(x1, y1, x2, y2); }
  std::vector<uint8_t> drawnAlone(const std::function<void()>& draw) {
    clearScreen();
    draw();
    const auto s = screen();
    clearScreen();
    return s;
  }
};

TEST_P(TracesTest, CornersOfEveryKindOfSlope) {
  struct CornerCase {
    const char* what;
    int x1, y1, x2, y2, width;
    Corners want;
  };
  const CornerCase cases[] = {
      {"general, L = 11", 0, 0, 10, 5, 5, {{1, -2}, {-1, 2}, {11, 3}, {9, 7}}},
      {"general, L = 104", 0, 0, 100, 30, 9, {{1, -4}, {-1, 4}, {101, 26}, {99, 34}}},
      {"general backwards", 10, 5, 0, 0, 5, {{9, 7}, {11, 3}, {-1, 2}, {1, -2}}},
      {"root of 45 alternating 7, 6: L = 6", 0, 0, 6, 3, 7, {{2, -3}, {-2, 3}, {8, 0}, {4, 6}}},
      {"horizontal", 0, 0, 20, 0, 5, {{0, 2}, {0, -2}, {20, 2}, {20, -2}}},
      {"vertical, width 4 as 5", 0, 0, 0, 20, 4, {{-2, 0}, {2, 0}, {-2, 20}, {2, 20}}},
      {"45 degrees, o = 3", 0, 0, 10, 10, 9, {{3, -3}, {-3, 3}, {13, 7}, {7, 13}}},
      {"45 degrees up-left, o = 7", 0, 0, -10, 10, 21, {{7, 7}, {-7, -7}, {-3, 17}, {-17, 3}}},
  };
  shiftedWindow();
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto want = edgesOf(c.want);
    trace(c.x1, c.y1, c.x2, c.y2, c.width, 0);
    EXPECT_TRUE(screen() == want);
  }
}

TEST_P(TracesTest, DiagonalOffsetsForTheFirstOddWidths) {
  // o = ((w * 7071 + 5000) div 10000) >> 1.
  const int o[] = {0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7};
  shiftedWindow();
  for (int i = 0; i < 11; ++i) {
    const int w = 2 * i + 1, k = o[i];
    SCOPED_TRACE(w);
    const auto want = edgesOf({{k, -k}, {-k, k}, {10 + k, 10 - k}, {10 - k, 10 + k}});
    trace(0, 0, 10, 10, w, 0);
    EXPECT_TRUE(screen() == want);
  }
}

TEST_P(TracesTest, OutlinesInXorKeepTheirCorners) {
  shiftedWindow();
  xorMode();
  trace(0, 0, 10, 5, 5, 0);
  for (auto [x, y] : {std::pair{1, -2}, {-1, 2}, {11, 3}, {9, 7}}) EXPECT_FALSE(pixel(x + 100, y + 100));
  EXPECT_TRUE(pixel(107, 101));  // a side pixel, (7, 1), written once
  trace(0, 0, 10, 5, 5, 0);
  EXPECT_EQ(setPixels(), 0);
  // Width 1, horizontal: both long edges are the same line, so only its two
  // end pixels (on the end edges) change.
  trace(0, 0, 20, 0, 1, 0);
  EXPECT_EQ(setPixels(), 2);
  EXPECT_TRUE(pixel(100, 100));
  EXPECT_TRUE(pixel(120, 100));
}

TEST_P(TracesTest, FilledFixtures) {
  trace(10, 10, 20, 15, 5, 1);  // scan fill: the corners (11, 8), (9, 12), (21, 13), (19, 17)
  trace(30, 8, 38, 16, 5, 1);   // 45 degrees, o = 2
  // The 45-degree fill (P1 = (32, 6), P4 = (36, 18)) adds the diagonals one
  // pixel in, such as (31, 6) at its top.
  EXPECT_EQ(picture(6, 5, 43, 19),
            "......................................\n"
            ".........................##...........\n"
            "........................####..........\n"
            ".....##................######.........\n"
            ".....####.............########........\n"
            "....#######...........#########.......\n"
            "....#########..........#########......\n"
            "...############.........#########.....\n"
            ".....###########.........#########....\n"
            ".......#########..........#########...\n"
            ".........######............########...\n"
            "...........####.............######....\n"
            ".............#...............####.....\n"
            "..............................##......\n"
            "......................................\n");
}

TEST_P(TracesTest, FilledDiagonalWritesEachPixelOnce) {
  trace(20, 20, 30, 30, 5, 1);
  EXPECT_EQ(setPixels(), 103);
  const auto orScreen = screen();
  clearScreen();
  xorMode();
  trace(20, 20, 30, 30, 5, 1);
  EXPECT_EQ(screen(), orScreen);
  // Width 1: the centre line written five times is the line itself.
  clearScreen();
  trace(20, 20, 30, 30, 1, 1);
  EXPECT_EQ(setPixels(), 11);
}

// The 45-degree fill as the algorithm states it, drawn with DrawLine:
// rounds of four lines from the outer pair inward, then the centre line,
// every end held to the 16-bit range (an axis-parallel line beyond it is
// dropped).
void diagonalAsLines(TracesTest& t, long x1, long y1, long x2, long y2, long width);

// A 45-degree body drawn row by row is the union of its lines: in every
// direction, for short and long traces, narrow and wide, cut by the
// window's edges and the screen's, in OR and in XOR.
TEST_P(TracesTest, DiagonalRowsAreTheLinesOfTheFill) {
  struct Case {
    int x1, y1, length, width;
  };
  const Case cases[] = {{200, 200, 1, 3},   {200, 200, 2, 9},    {300, 150, 7, 21},  {500, 100, 150, 9},
                        {600, 200, 40, 65}, {640, 200, 3, 101}, {10, 380, 200, 31}, {1270, 5, 300, 13}};
  for (const Case& c : cases)
    for (int dir = 0; dir < 4; ++dir)
      for (bool xorInk : {false, true}) {
        const int x2 = c.x1 + (dir & 1 ? -c.length : c.length), y2 = c.y1 + (dir & 2 ? -c.length : c.length);
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << x2 << "," << y2 << " w " << c.width
                                          << (xorInk ? " xor" : " or"));
        if (xorInk) xorMode();
        const auto lines = drawnAlone([&] { diagonalAsLines(*this, c.x1, c.y1, x2, y2, c.width); });
        const auto rows = drawnAlone([&] { trace(c.x1, c.y1, x2, y2, c.width, 1); });
        EXPECT_TRUE(rows == lines);
        orMode();
      }
}

// A window far larger than the screen that holds every end of every line:
// only the lines with both ends on the screen are drawn, as DrawLine draws
// them (ends beyond the 16-bit range held there, lines held to the same
// place drawn as many times as their rounds).
TEST_P(TracesTest, DiagonalsInAWindowHoldingEveryEndDrawTheLinesOnTheScreen) {
  const std::array<long, 5> cases[] = {{-32768, -32700, -32000, -31932, 2001},
                                       {-32000, -32768, -32600, -32168, 1501},
                                       {-32300, -32500, -32700, -32100, 801},
                                       {-32768, -32768, -32600, -32600, 3001}};
  for (const auto& [x1, y1, x2, y2, w] : cases)
    for (bool xorInk : {false, true}) {
      SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2 << " w " << w
                                        << (xorInk ? " xor" : " or"));
      window(-32768, -32768, 32767, 32767);
      origin(0, 0);
      if (xorInk) xorMode();
      const auto lines = drawnAlone([&] { diagonalAsLines(*this, x1, y1, x2, y2, w); });
      const auto rows = drawnAlone([&] { trace(x1, y1, x2, y2, w, 1); });
      EXPECT_TRUE(rows == lines);
      if (!xorInk) EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](uint8_t b) { return b != 0; }));
      orMode();
    }
}

// The outer rounds of these traces are all held to the range's corner, the
// screen's pixel (0, 0): 4,346 such rounds of each outer line at width
// 12,865 and 4,347 at 12,867. In XOR the corner keeps the parity of all the
// lines that reach it, so drawing a held run once, or by the wrong parity,
// shows there.
TEST_P(TracesTest, HeldRoundsInXorKeepTheirParity) {
  struct Case {
    int width;
    const char* corner;
  };
  const Case cases[] = {{12865, "........\n........\n"}, {12867, "#.......\n........\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width);
    window(-32768, -32768, 32767, 32767);
    origin(0, 0);
    xorMode();
    const auto lines = drawnAlone([&] { diagonalAsLines(*this, -32566, -32649, -32567, -32648, c.width); });
    trace(-32566, -32649, -32567, -32648, c.width, 1);
    EXPECT_EQ(picture(0, 0, 7, 1), c.corner);
    EXPECT_TRUE(screen() == lines);
    clearScreen();
    orMode();
  }
}

// A window far larger than the screen that cuts the lines, so they are
// drawn one by one: with every end within the 16-bit range the lines
// crossing the window off the screen draw nothing, and lines held to the
// range's edge reach the screen even from far off it (the last case); all
// draw as DrawLine draws them, whatever the origin, in OR and in XOR.
TEST_P(TracesTest, DiagonalsInAWindowLargerThanTheScreenDrawTheLinesOnTheScreen) {
  struct Case {
    std::array<int, 4> window;
    int ox, oy;
    std::array<long, 5> trace;
  };
  const Case cases[] = {{{-32768, -11858, 28895, 130}, 0, 0, {-32000, -11700, -31800, -11500, 2001}},
                        {{-3000, -2000, 3000, 2000}, 200, 100, {-2500, -1800, -2900, -1400, 1501}},
                        {{-20000, -100, 20000, 30000}, -19360, 100, {0, 0, 300, -300, 2501}},
                        {{-32768, -32013, -31933, -27090}, 0, 0, {-32651, -31476, -32605, -31522, 2444}}};
  for (const Case& c : cases)
    for (bool xorInk : {false, true}) {
      const auto& [x1, y1, x2, y2, w] = c.trace;
      SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2 << " w " << w
                                        << (xorInk ? " xor" : " or"));
      window(c.window[0], c.window[1], c.window[2], c.window[3]);
      origin(c.ox, c.oy);
      if (xorInk) xorMode();
      const auto lines = drawnAlone([&] { diagonalAsLines(*this, x1, y1, x2, y2, w); });
      const auto rows = drawnAlone([&] { trace(x1, y1, x2, y2, w, 1); });
      EXPECT_TRUE(rows == lines);
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](uint8_t b) { return b != 0; }));
      orMode();
    }
}

void diagonalAsLines(TracesTest& t, long x1, long y1, long x2, long y2, long width) {
  const long w = width | 1, o = ((w * 7071 + 5000) / 10000) >> 1;
  const long ox = y2 > y1 ? o : -o, oy = x2 < x1 ? o : -o;
  const long sx = ox > 0 ? -1 : ox < 0 ? 1 : 0, sy = oy > 0 ? -1 : oy < 0 ? 1 : 0;
  auto held = [](long v) { return static_cast<int>(std::clamp(v, -32768L, 32767L)); };
  // An axis-parallel line beyond the range lies outside every window.
  auto draw = [&](long ax, long ay, long bx, long by) {
    if ((ay == by && held(ay) != ay) || (ax == bx && held(ax) != ax)) return;
    t.lineHeld(held(ax), held(ay), held(bx), held(by));
  };
  for (long r = 0; r < std::max(o, 1L); ++r) {
    const long a = ox + r * sx, c = oy + r * sy;
    draw(x1 - a, y1 - c - sy, x2 - a - sx, y2 - c);
    draw(x1 - a, y1 - c, x2 - a, y2 - c);
    draw(x1 + a + sx, y1 + c, x2 + a, y2 + c + sy);
    draw(x1 + a, y1 + c, x2 + a, y2 + c);
  }
  draw(x1, y1, x2, y2);
}

TEST_P(TracesTest, WidthsAreForcedOddAndNarrowTracesKeepSquareEnds) {
  for (auto [x1, y1, x2, y2] : {std::array{100, 100, 200, 130}, std::array{100, 100, 100, 160},
                                std::array{100, 100, 150, 150}, std::array{100, 100, 300, 100}}) {
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2);
    for (int style : {0, 1, 2}) {
      const auto five = drawnAlone([&] { trace(x1, y1, x2, y2, 5, style); });
      EXPECT_EQ(drawnAlone([&] { trace(x1, y1, x2, y2, 4, style); }), five);
    }
    // Widths 1 to 3 (h < 2) keep square ends in style 2; 4 is 5 and has them.
    for (int w = 1; w <= 3; ++w)
      EXPECT_EQ(drawnAlone([&] { trace(x1, y1, x2, y2, w, 2); }), drawnAlone([&] { trace(x1, y1, x2, y2, w, 7); }));
  }
}

TEST_P(TracesTest, RoundEndsAreFilledCirclesOnTheEndPoints) {
  for (auto [x1, y1, x2, y2, w] : {std::array{100, 100, 200, 130, 9}, std::array{100, 100, 100, 160, 7},
                                   std::array{100, 100, 150, 150, 11}, std::array{300, 100, 100, 100, 5}}) {
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2 << " w " << w);
    const int h = w / 2;
    const auto withEnds = drawnAlone([&] {
      trace(x1, y1, x2, y2, w, 1);
      oval(x1, y1, h, h, 1);
      oval(x2, y2, h, h, 1);
    });
    EXPECT_EQ(drawnAlone([&] { trace(x1, y1, x2, y2, w, 2); }), withEnds);
  }
}

TEST_P(TracesTest, ALineOfLengthZeroIsAColumnAndItsCircleTwice) {
  trace(50, 50, 50, 50, 9, 1);
  EXPECT_EQ(setPixels(), 9);
  EXPECT_EQ(setPixelsIn(50, 46, 50, 54), 9);
  // Style 2 in XOR: the column once, the circle of radius 4 twice; the
  // column's pixels, which the circle covers too, are toggled three times.
  clearScreen();
  xorMode();
  trace(50, 50, 50, 50, 9, 2);
  EXPECT_EQ(setPixels(), 9);
  EXPECT_EQ(setPixelsIn(50, 46, 50, 54), 9);
}

TEST_P(TracesTest, CurrentPositionIsTheEndPointWhateverIsDrawn) {
  trace(100, 100, 200, 150, 9, 2);
  EXPECT_TRUE(positionIs(200, 150));
  trace(5000, 5000, 5200, 5100, 9, 1);  // outside: rejected
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(5200, 5100));
  moveTo(300, 300);
  traceRel(-50, 20, 5, 0);
  EXPECT_TRUE(positionIs(250, 320));
  moveTo(300, 300);
  traceRel(-50, 20, 5, 1);
  const auto relFilled = screen();
  clearScreen();
  trace(300, 300, 250, 320, 5, 1);
  EXPECT_EQ(screen(), relFilled);
}

// Rejection takes the round ends into account: an end circle reaching into
// the window is drawn though the body lies outside it.
TEST_P(TracesTest, AnEndReachingIntoTheWindowIsDrawn) {
  window(100, 100, 300, 300);
  origin(100, 100);
  trace(306, 200, 400, 230, 21, 2);  // body from x = 303; end circle to x = 296
  EXPECT_EQ(setPixelsIn(296, 190, 300, 210), setPixels());
  EXPECT_GT(setPixels(), 0);
  clearScreen();
  trace(306, 200, 400, 230, 21, 1);  // square ends: nothing
  EXPECT_EQ(setPixels(), 0);
}

// The scan fill's rows stop at the clip window, not at the screen edge.
TEST_P(TracesTest, FilledRowsAreCutToTheClipWindow) {
  window(100, 100, 150, 150);
  origin(100, 100);
  trace(80, 90, 175, 130, 15, 1);
  EXPECT_EQ(setPixels(), setPixelsIn(100, 100, 150, 150));
  EXPECT_GT(setPixels(), 0);
  EXPECT_TRUE(pixel(150, 115));  // the row runs up to the window's last column
  EXPECT_FALSE(pixel(151, 115));
  EXPECT_FALSE(pixel(152, 115));
  // A row lying wholly right of a window that does not reach the screen
  // edge draws nothing.
  clearScreen();
  window(0, 0, 50, 399);
  origin(0, 0);
  trace(60, 10, 200, 60, 9, 1);
  EXPECT_EQ(setPixels(), 0);
}

// A window at either end of the coordinate range: an edge's pixels beyond
// it (x past 32,767 or below -32,768) are recorded at the range's end, on
// the side where they lie, so the rows run out to that window edge and
// nothing is drawn on the far side.
TEST_P(TracesTest, RowsPastTheEndsOfTheCoordinateRangeStayOnTheirSide) {
  window(31488, 0, 32767, 399);  // device x = logical x - 31488
  trace(32000, 150, 32767, 200, 201, 1);
  EXPECT_EQ(setPixelsIn(0, 0, 400, 399), 0);
  EXPECT_EQ(setPixelsIn(1279, 150, 1279, 200), 51);  // rows 150..200 reach the window's last column
  clearScreen();
  window(-32768, 0, -31489, 399);  // device x = logical x + 32768
  trace(-31900, 150, -32768, 200, 201, 1);
  EXPECT_EQ(setPixelsIn(900, 0, 1279, 399), 0);
  EXPECT_EQ(setPixelsIn(0, 150, 0, 200), 51);
}

// Walking only the rows and columns the window shows gives exactly the
// part of the whole filled trace that lies in it.
TEST_P(TracesTest, ClippedFilledTracesAreTheWholeTraceCutToTheWindow) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> x(-2000, 3280), y(-1000, 1400), wid(1, 60), style(1, 2), near(0, 300);
  for (int i = 0; i < 40; ++i) {
    int x1 = x(rng), y1 = y(rng), x2 = x(rng), y2 = y(rng);
    if (i % 4 == 1) y2 = y1 + (x2 - x1) * (i % 8 == 1 ? 1 : -1);  // 45 degrees
    if (i % 4 == 2) {  // short, near the screen
      x1 = near(rng) + 400, y1 = near(rng), x2 = x1 + near(rng) - 150, y2 = y1 + near(rng) - 150;
    }
    const int w = wid(rng), s = style(rng);
    const int wx1 = near(rng) * 2, wy1 = near(rng) / 2, wx2 = wx1 + near(rng) * 2, wy2 = wy1 + near(rng) / 2;
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2 << " w " << w << " style " << s
                                      << " window " << wx1 << "," << wy1 << "-" << wx2 << "," << wy2);
    clearScreen();
    fullScreenWindow();
    trace(x1, y1, x2, y2, w, s);
    const auto whole = masked(wx1, wy1, wx2, wy2);
    clearScreen();
    window(wx1, wy1, wx2, wy2);
    origin(wx1, wy1);
    trace(x1, y1, x2, y2, w, s);
    EXPECT_TRUE(screen() == whole);
  }
}

// Long traces (edges of thousands of pixels, most of them off the screen):
// walking only what the screen shows gives the rows the whole walk gives.
TEST_P(TracesTest, LongTracesFillTheRowsTheWholeWalkGives) {
  for (auto [x1, y1, x2, y2, w] : {std::array{-7000, -2000, 7000, 2100, 9}, std::array{640, -8000, 900, 8000, 31},
                                   std::array{-5000, 300, 6000, 100, 101}, std::array{9000, 380, -4000, -100, 55},
                                   std::array{700, 16000, 600, -300, 3}}) {
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2 << " w " << w);
    clearScreen();
    trace(x1, y1, x2, y2, w, 1);
    EXPECT_TRUE(screen() == referenceScanFill(x1, y1, x2, y2, w));
  }
}

// Whatever the origin, the span table keeps only the rows on the device:
// rows above device row 0 are dropped, and a window whose visible rows lie
// more than 4096 rows below its top still fills them.
TEST_P(TracesTest, SpanRowsFollowTheOriginAndStayOnTheDevice) {
  const auto normal = drawnAlone([&] { trace(100, 100, 400, 250, 21, 1); });
  MemoryGuard guard(h());
  for (int shift : {50, 5000, 30000}) {
    SCOPED_TRACE(shift);
    window(0, 0, 1279, 399 + shift);
    origin(0, -shift);
    EXPECT_EQ(drawnAlone([&] { trace(100, 100 + shift, 400, 250 + shift, 21, 1); }), normal);
  }
  window(0, 0, 1279, 449);
  origin(0, -50);
  clearScreen();
  trace(100, 30, 400, 80, 21, 1);  // logical rows 20..90: device rows 0..40
  EXPECT_GT(setPixelsIn(0, 0, 1279, 0), 0);
  EXPECT_EQ(setPixelsIn(0, 41, 1279, 399), 0);
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

TEST_P(TracesTest, WithoutAWorkBufferTheScanFillDrawsNothing) {
  restart();
  h().handshake();
  fullScreenWindow();
  MemoryGuard guard(h());
  trace(100, 100, 300, 150, 9, 1);  // needs the span table
  EXPECT_EQ(setPixels(), 0);
  trace(100, 200, 300, 200, 9, 1);  // a rectangle: drawn
  EXPECT_EQ(setPixels(), 9 * 201);
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

TEST_P(TracesTest, HugeWidthsAndFarEndsNeitherFaultNorWriteElsewhere) {
  MemoryGuard guard(h());
  const std::array<int, 6> traces[] = {
      {-32768, -32768, 32767, 32767, 0xFFFF, 2}, {-32768, 200, 32767, 201, 0xFFFF, 1},
      {-32768, 200, 32767, 201, 9, 2},           {640, 200, 640, 200, 0xFFFF, 2},
      {32767, 0, -32768, 399, 0xFFFE, 0},        {-30000, -30000, 30000, 30000, 0x8001, 1},
      {0, 32767, 1, -32768, 40000, 2},           {-20000, 7000, 20000, -6000, 31, 2},
  };
  for (int z : {1, 3})
    for (const auto& t : traces) {
      zoom(z);
      trace(t[0], t[1], t[2], t[3], t[4], t[5]);
    }
  EXPECT_TRUE(guard.onlyAllowedChanged());
  // Width 0xFFFF reaches 32767 either side: these cover the whole screen.
  zoom(1);
  for (const auto& t : {std::array{-32768, 200, 32767, 201}, std::array{-100, -50, 1500, 700},
                        std::array{640, -32768, 640, 32767}}) {
    clearScreen();
    trace(t[0], t[1], t[2], t[3], 0xFFFF, 1);
    EXPECT_EQ(setPixels(), 1280 * 400);
  }
}

// At zoom 3 the whole filled trace, round ends included, is one set of
// device rows: XOR writes each pixel once, and the ends sit on the body.
TEST_P(TracesTest, FilledTracesScaleAsOneShapeAtZoom) {
  zoom(3);
  for (auto [x1, y1, x2, y2, w] : {std::array{300, 300, 3000, 1000, 61}, std::array{600, 200, 600, 1100, 45},
                                   std::array{300, 300, 1200, 1200, 31}, std::array{3500, 200, 400, 200, 15}}) {
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2 << " w " << w);
    orMode();
    const auto filled = drawnAlone([&] { trace(x1, y1, x2, y2, w, 2); });
    const auto ends = drawnAlone([&] {
      oval(x1, y1, w / 2, w / 2, 1);
      oval(x2, y2, w / 2, w / 2, 1);
      trace(x1, y1, x2, y2, w, 1);
      trace(x1, y1, x2, y2, w, 2);
    });
    EXPECT_EQ(ends, filled);  // body and ends add nothing to the round trace
    xorMode();
    EXPECT_EQ(drawnAlone([&] { trace(x1, y1, x2, y2, w, 2); }), filled);
  }
}

}  // namespace

WY700_HOST_TESTS(TracesTest);

}  // namespace wy700::testing

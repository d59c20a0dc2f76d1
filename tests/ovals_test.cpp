// Circles and obrounds: the midpoint outline and its eight-way symmetry,
// filled rows, obround sides and ends, the current position, XOR, zoom,
// clipping and radii far larger than the screen.
#include <map>
#include <random>
#include <string>

#include "tests/shapes_test.h"

namespace wy700::testing {
namespace {

// The outline as the midpoint algorithm plots it: how often each logical
// point is written (circle, d = 0, or an obround's end arcs moved by d).
std::map<std::pair<long, long>, int> outlineWrites(long x, long y, long r, long dx, long dy) {
  std::map<std::pair<long, long>, int> out;
  long u = 0, v = r, d = 1 - r, e = 1, s = 1 - 2 * r;
  auto eight = [&](long a, long b) {
    for (auto [px, py] : {std::pair{a + dx, b + dy}, {b + dx, a + dy}, {b + dx, -a - dy}, {-b - dx, -a - dy},
                          {-b - dx, a + dy}, {a + dx, -b - dy}, {-a - dx, -b - dy}, {-a - dx, b + dy}})
      ++out[{x + px, y + py}];
  };
  for (;;) {
    eight(u, v);
    e += 2;
    if (d < 0) {
      s += 2;
      d += e;
    } else {
      s += 4;
      d += s;
      --v;
    }
    ++u;
    if (u >= v) break;
  }
  if (u == v) eight(u, v);
  return out;
}

class OvalsTest : public ShapesTest {
 protected:
  // The pixels a reference outline leaves in XOR (odd writes) or OR mode,
  // inside the device window x1..x2, y1..y2 at zoom 1, origin 0.
  std::vector<uint8_t> expectedOutline(long x, long y, long r, bool xorWrites, int x1 = 0, int y1 = 0,
                                       int x2 = 1279, int y2 = 399) const {
    std::vector<uint8_t> s(64000, 0);
    for (auto [p, n] : outlineWrites(x, y, r, 0, 0))
      if (p.first >= x1 && p.first <= x2 && p.second >= y1 && p.second <= y2 && (!xorWrites || n % 2))
        s[p.second * 160 + p.first / 8] |= static_cast<uint8_t>(0x80 >> (p.first % 8));
    return s;
  }
};

TEST_P(OvalsTest, OutlineFixtures) {
  oval(10, 10, 4, 4, 0);  // octant (0, 4), (1, 4), (2, 3), (3, 3)
  oval(30, 10, 6, 3, 0);  // wide: sides x 27..33 on rows 7 and 13, arcs of radius 3 about (27, 10), (33, 10)
  oval(46, 10, 2, 5, 0);  // tall: sides y 7..13 on columns 44 and 48, arcs of radius 2
  EXPECT_EQ(picture(4, 4, 50, 16),
            "...............................................\n"
            ".........................................###...\n"
            ".....###................................#...#..\n"
            "...##...##............#########.........#...#..\n"
            "...#.....#...........#.........#........#...#..\n"
            "..#.......#.........#...........#.......#...#..\n"
            "..#.......#.........#...........#.......#...#..\n"
            "..#.......#.........#...........#.......#...#..\n"
            "...#.....#...........#.........#........#...#..\n"
            "...##...##............#########.........#...#..\n"
            ".....###................................#...#..\n"
            ".........................................###...\n"
            "...............................................\n");
}

TEST_P(OvalsTest, FilledCircleRowsAndTheDoubledCentreRow) {
  // Rows k = 0..4 at half-widths 4, 4, 3, 3 (the near rows, one per column)
  // and 1 (row 4 at its last column).
  oval(10, 10, 4, 4, 1);
  EXPECT_EQ(picture(4, 5, 16, 15),
            ".............\n"
            ".....###.....\n"
            "...#######...\n"
            "...#######...\n"
            "..#########..\n"
            "..#########..\n"
            "..#########..\n"
            "...#######...\n"
            "...#######...\n"
            ".....###.....\n"
            ".............\n");
}

TEST_P(OvalsTest, RadiusOneInXorAndOr) {
  // Outline: the four axis points, each written twice.
  oval(20, 20, 1, 1, 0);
  EXPECT_EQ(picture(18, 18, 22, 22), ".....\n..#..\n.#.#.\n..#..\n.....\n");
  clearScreen();
  xorMode();
  oval(20, 20, 1, 1, 0);
  EXPECT_EQ(setPixels(), 0);
  // Filled: a plus sign whose centre row is drawn twice, so XOR leaves
  // only the two single pixels.
  oval(20, 20, 1, 1, 1);
  EXPECT_EQ(picture(18, 18, 22, 22), ".....\n..#..\n.....\n..#..\n.....\n");
  orMode();
  clearScreen();
  oval(20, 20, 1, 1, 1);
  EXPECT_EQ(picture(18, 18, 22, 22), ".....\n..#..\n.###.\n..#..\n.....\n");
}

TEST_P(OvalsTest, OutlinesMatchTheMidpointWalkInOrAndXor) {
  for (int r : {2, 3, 7, 10, 25, 50, 149, 150}) {
    SCOPED_TRACE(r);
    orMode();
    clearScreen();
    oval(640, 200, r, r, 0);
    EXPECT_TRUE(screen() == expectedOutline(640, 200, r, false));
    xorMode();
    clearScreen();
    oval(640, 200, r, r, 0);
    EXPECT_TRUE(screen() == expectedOutline(640, 200, r, true));
    oval(640, 200, r, r, 0);
    EXPECT_EQ(setPixels(), 0);
  }
}

TEST_P(OvalsTest, FilledCircleRowsEachDrawnOnceButTheCentreRow) {
  xorMode();
  oval(100, 100, 10, 10, 1);
  // In XOR every row but the centre row shows; the centre row cancels.
  for (int y = 90; y <= 110; ++y) EXPECT_EQ(setPixelsIn(0, y, 1279, y) == 0, y == 100) << y;
  EXPECT_EQ(setPixelsIn(0, 0, 1279, 89) + setPixelsIn(0, 111, 1279, 399), 0);
  clearScreen();
  orMode();
  oval(100, 100, 10, 10, 1);
  EXPECT_EQ(setPixelsIn(90, 100, 110, 100), 21);
  // The filled circle covers its outline.
  const auto filled = screen();
  oval(100, 100, 10, 10, 0);
  EXPECT_EQ(screen(), filled);
}

TEST_P(OvalsTest, FilledObroundsAreRoundEndedTraces) {
  // Each obround against the round-ended trace of width 2r + 1 between its
  // end centres, on a striped screen in OR and in XOR (where the body and
  // the end circles toggle each other): wholly on the screen, cut by the
  // window, with the smallest round ends, and at zoom 2.
  const struct {
    const char* what;
    int x, y, rx, ry;
    int x1, y1, x2, y2, width;
    int zoom = 1;
    int windowX2 = 1279;
  } cases[] = {
      {"wide", 100, 50, 20, 5, 85, 50, 115, 50, 11},
      {"tall", 100, 50, 5, 20, 100, 35, 100, 65, 11},
      {"wide, radius 2", 300, 60, 9, 2, 293, 60, 307, 60, 5},
      {"wide, a long body", 640, 200, 600, 40, 80, 200, 1200, 200, 81},
      {"wide, cut by the window", 100, 50, 20, 5, 85, 50, 115, 50, 11, 1, 110},
      {"wide at zoom 2", 100, 50, 20, 5, 85, 50, 115, 50, 11, 2},
  };
  for (const auto& c : cases) {
    for (const bool inXor : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inXor ? ", XOR" : ", OR"));
      auto draw = [&](auto shape) {
        paintFrameBuffer(0x0F);
        window(0, 0, c.windowX2, 399);
        zoom(c.zoom);
        if (inXor) xorMode();
        shape();
        orMode();
        zoom(1);
        return screen();
      };
      const auto asOval = draw([&] { oval(c.x, c.y, c.rx, c.ry, 1); });
      EXPECT_EQ(draw([&] { trace(c.x1, c.y1, c.x2, c.y2, c.width, 2); }), asOval);
    }
  }
  window(0, 0, 1279, 399);
  // A smaller radius of 1 is a three-pixel bar between the end centres:
  // traces narrower than 5 have no round ends.
  clearScreen();
  oval(200, 50, 4, 1, 1);
  EXPECT_EQ(picture(195, 48, 205, 52), "...........\n..#######..\n..#######..\n..#######..\n...........\n");
}

TEST_P(OvalsTest, CurrentPositionAfterEachKind) {
  struct PositionCase {
    const char* what;
    int x, y, rx, ry, fill, wantX, wantY;
  };
  const PositionCase cases[] = {
      {"outline", 300, 200, 30, 30, 0, 300, 200},
      {"outline obround", 300, 200, 40, 10, 0, 300, 200},
      {"radius 0", 300, 200, 0, 30, 1, 300, 200},
      {"rejected", 3000, 200, 30, 30, 1, 3000, 200},
      // The last row pair drawn: (h = v, k = u) when the walk ends on the
      // diagonal, else the last far pair (h = u, k = v).
      {"filled circle r 10 (ends on the diagonal, u = v = 7)", 300, 200, 10, 10, 1, 307, 193},
      {"filled circle r 50 (last pair h = 35, k = 36)", 300, 200, 50, 50, 1, 335, 164},
      {"filled circle r 1", 300, 200, 1, 1, 1, 300, 199},
      {"filled circle r 3", 300, 200, 3, 3, 1, 302, 198},
      {"filled wide obround", 300, 200, 40, 10, 1, 330, 200},
      {"filled tall obround", 300, 200, 10, 40, 1, 300, 230},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.what);
    oval(c.x, c.y, c.rx, c.ry, c.fill);
    EXPECT_TRUE(positionIs(c.wantX, c.wantY));
  }
  moveTo(100, 100);
  ovalRel(20, -10, 5, 5, 0);
  EXPECT_TRUE(positionIs(120, 90));
}

// Walking only the columns that reach the window gives exactly the part of
// the whole shape that lies in it.
TEST_P(OvalsTest, ClippedOvalsAreTheWholeOvalCutToTheWindow) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> cx(0, 1279), cy(0, 399), rad(1, 300), pick(0, 3);
  for (int i = 0; i < 24; ++i) {
    const int x = cx(rng), y = cy(rng), rx = rad(rng), ry = pick(rng) == 0 ? rx : rad(rng), fill = i % 2;
    const int wx1 = cx(rng) / 2, wy1 = cy(rng) / 2, wx2 = wx1 + cx(rng) / 3, wy2 = wy1 + cy(rng) / 3;
    SCOPED_TRACE(::testing::Message() << x << "," << y << " r " << rx << "," << ry << " fill " << fill << " window "
                                      << wx1 << "," << wy1 << "-" << wx2 << "," << wy2);
    clearScreen();
    fullScreenWindow();
    oval(x, y, rx, ry, fill);
    const auto whole = masked(wx1, wy1, wx2, wy2);
    clearScreen();
    window(wx1, wy1, wx2, wy2);
    origin(wx1, wy1);
    oval(x, y, rx, ry, fill);
    EXPECT_TRUE(screen() == whole);
  }
}

// Radii far beyond the screen: the arc that crosses the screen is the
// midpoint walk's, nothing else is written, and the walk covers only the
// columns near the window.
TEST_P(OvalsTest, HugeRadiiDrawTheirVisibleArc) {
  struct BigCase {
    long x, y, r;
  };
  for (const BigCase& c : {BigCase{640, 20200, 20000}, BigCase{-5000, 200, 5600}, BigCase{640, -16000, 16300}}) {
    SCOPED_TRACE(c.r);
    clearScreen();
    oval(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.r), static_cast<int>(c.r), 0);
    EXPECT_TRUE(screen() == expectedOutline(c.x, c.y, c.r, false));
  }
  MemoryGuard guard(h());
  for (int fill : {0, 1})
    for (auto [x, y, rx, ry] : {std::array{640, 200, 0xFFFF, 0xFFFF}, std::array{-32768, 32767, 0xFFFF, 0xFFFF},
                                std::array{640, 200, 0xFFFF, 40000}, std::array{0, 0, 0x8000, 0x7FFF},
                                std::array{32767, -32768, 50000, 100}}) {
      oval(x, y, rx, ry, fill);
      zoom(3);
      oval(x, y, rx, ry, fill);
      zoom(1);
    }
  EXPECT_TRUE(guard.onlyAllowedChanged());
  // A filled circle of radius 0xFFFF about the screen's centre covers it.
  clearScreen();
  oval(640, 200, 0xFFFF, 0xFFFF, 1);
  EXPECT_EQ(setPixels(), 1280 * 400);
}

// At zoom 3 the filled circle scales like its outline: it covers the
// outline, and in XOR mode every device pixel of it is written once.
TEST_P(OvalsTest, FilledCirclesScaleLikeTheirOutlineAtZoom) {
  zoom(3);
  for (int r : {1, 4, 30, 100}) {
    SCOPED_TRACE(r);
    orMode();
    clearScreen();
    oval(600, 300, r, r, 1);
    const auto filled = screen();
    oval(600, 300, r, r, 0);
    EXPECT_EQ(screen(), filled);
    xorMode();
    clearScreen();
    oval(600, 300, r, r, 1);
    EXPECT_EQ(screen(), filled);
  }
  // Device radius: about r / 3.
  orMode();
  clearScreen();
  oval(600, 300, 30, 30, 1);
  EXPECT_EQ(setPixelsIn(0, 100, 1279, 100), 21);  // centre row x 190..210
}

// At a zoom other than 1 every outline point is mapped on its own: offset
// from the window's minimum, divided by the zoom, plus the origin; a point
// outside the window or off the screen is dropped, and in XOR a device
// pixel written an even number of times is left as it was. Windows far
// larger than the screen and origins off it included.
TEST_P(OvalsTest, OutlinesAtZoomAreTheirPointsMappedOneByOne) {
  struct ZoomCase {
    int zoom, wx1, wy1, wx2, wy2, ox, oy;
    long x, y, rx, ry;
  };
  const ZoomCase cases[] = {
      {2, 0, 0, 2559, 799, 0, 0, 1280, 400, 398, 398},
      {3, 100, 50, 3000, 1000, 10, 20, 700, 500, 301, 120},
      {3, 100, 50, 3000, 1000, 10, 20, 700, 500, 90, 260},
      {7, -32768, -32768, 32767, 32767, -4000, -4000, 0, 0, 20000, 20000},
      {5, -3000, -2000, 9000, 6000, 0, 0, 1000, 900, 4000, 4000},
      {8, 0, 0, 32767, 32767, 300, 100, 2000, 1000, 1500, 700},
      {2, 0, 0, 1000, 300, 0, 0, 500, 150, 1, 1},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " r " << c.rx << "," << c.ry);
    window(c.wx1, c.wy1, c.wx2, c.wy2);
    origin(c.ox, c.oy);
    zoom(c.zoom);
    const long r = std::min(c.rx, c.ry), dx = c.rx > c.ry ? c.rx - c.ry : 0, dy = c.ry > c.rx ? c.ry - c.rx : 0;
    std::map<std::pair<long, long>, int> device;
    for (auto [p, n] : outlineWrites(c.x, c.y, r, dx, dy)) {
      if (p.first < c.wx1 || p.first > c.wx2 || p.second < c.wy1 || p.second > c.wy2) continue;
      const long px = (p.first - c.wx1) / c.zoom + c.ox, py = (p.second - c.wy1) / c.zoom + c.oy;
      if (px >= 0 && px <= 1279 && py >= 0 && py <= 399) device[{px, py}] += n;
    }
    for (bool xorWrites : {false, true}) {
      std::vector<uint8_t> expected(64000, 0);
      for (auto [p, n] : device)
        if (!xorWrites || n % 2) expected[p.second * 160 + p.first / 8] |= static_cast<uint8_t>(0x80 >> (p.first % 8));
      if (xorWrites)
        xorMode();
      else
        orMode();
      clearScreen();
      oval(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.rx), static_cast<int>(c.ry), 0);
      if (dx == 0 && dy == 0) EXPECT_TRUE(screen() == expected) << (xorWrites ? "XOR" : "OR");
      // an obround's sides are lines of their own: its arcs must still be there
      if (dx != 0 || dy != 0)
        for (auto [p, n] : device)
          if (!xorWrites) EXPECT_TRUE(pixel(static_cast<int>(p.first), static_cast<int>(p.second))) << p.first << "," << p.second;
    }
    orMode();
    zoom(1);
  }
}

// At a zoom other than 1 a filled circle gives each device row the widest
// of the logical rows that fall on it (the one nearest the centre), from
// the column of its left end to that of its right end, cut to the window;
// XOR writes every device pixel of it once.
TEST_P(OvalsTest, FilledCirclesAtZoomTakeTheWidestLogicalRowOfEachDeviceRow) {
  struct FillCase {
    int zoom, wx1, wy1, wx2, wy2, ox, oy, x, y, r;
  };
  const FillCase cases[] = {
      {3, 0, 0, 3839, 1199, 0, 0, 1900, 600, 500},
      {2, 100, 40, 2000, 700, 30, 10, 900, 300, 77},
      {7, -32768, -32768, 32767, 32767, 0, 0, -30000, -31000, 2500},
      {5, -300, -200, 9000, 6000, -20, -30, 400, 200, 1200},
      {7, 0, 0, 8959, 2799, 0, 0, 703, 703, 4},  // the centre row in the middle of its device row
      {4, 0, 0, 5119, 1599, 0, 0, 402, 401, 6},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " r " << c.r);
    window(c.wx1, c.wy1, c.wx2, c.wy2);
    origin(c.ox, c.oy);
    zoom(c.zoom);
    // Half-widths of the rows from the outline's walk: the widest point of each row.
    std::map<long, long> half;
    for (auto [p, n] : outlineWrites(0, 0, c.r, 0, 0)) half[p.second] = std::max(half[p.second], p.first);
    std::map<long, std::pair<long, long>> rows;  // device row: least and greatest logical x
    for (auto [k, hw] : half) {
      const long y = c.y + k;
      if (y < c.wy1 || y > c.wy2) continue;
      const long dy = (y - c.wy1) / c.zoom + c.oy;
      if (dy < 0 || dy > 399) continue;
      auto [it, fresh] = rows.try_emplace(dy, c.x - hw, c.x + hw);
      if (!fresh) it->second = {std::min(it->second.first, c.x - hw), std::max(it->second.second, c.x + hw)};
    }
    std::vector<uint8_t> expected(64000, 0);
    for (auto [dy, span] : rows) {
      const long lo = std::max<long>(span.first, c.wx1), hi = std::min<long>(span.second, c.wx2);
      if (lo > hi) continue;
      const long a = std::max<long>((lo - c.wx1) / c.zoom + c.ox, 0), b = std::min<long>((hi - c.wx1) / c.zoom + c.ox, 1279);
      for (long px = a; px <= b; ++px) expected[dy * 160 + px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
    }
    for (bool xorWrites : {false, true}) {
      if (xorWrites)
        xorMode();
      else
        orMode();
      clearScreen();
      oval(c.x, c.y, c.r, c.r, 1);
      EXPECT_TRUE(screen() == expected) << (xorWrites ? "XOR" : "OR");
    }
    orMode();
    zoom(1);
  }
}

}  // namespace

WY700_HOST_TESTS(OvalsTest);

}  // namespace wy700::testing

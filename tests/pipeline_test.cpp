// The coordinate pipeline: zoom divisor and ZoomTable, the device mapping,
// and what happens with divisors and windows the table cannot serve.
#include "tests/host_test.h"
#include "tests/line_reference.h"

namespace wy700::testing {
namespace {

class PipelineTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    h().handshake();
  }

  // A fresh PC and driver, opened for largest divisor maxZoom.
  void restart(uint16_t maxZoom) {
    SetUp();
    open(maxZoom);
    fullScreenWindow();
    const uint32_t n = uint32_t(maxZoom) * 1280;
    tableParagraphs_ = static_cast<uint16_t>(((n == 0 || n > 0xFFFF) ? 0x8000 : n) / 8 + 1);
  }

  uint16_t getZoom() { return h().call(9, {}).ax; }
  void setZoom(int z) { h().call(10, words({z})); }
  void window(int x1, int y1, int x2, int y2) { h().call(11, words({x1, y1, x2, y2})); }
  void origin(int x, int y) { h().call(12, words({x, y})); }
  void dot(int x, int y) { h().call(28, words({x, y, x, y})); }  // DrawLine of length 0

  // The ZoomTable: the allocated block of the size made for maxZoom.
  uint16_t tableSegment() const {
    for (const auto& b : h().arena())
      if (b.owner != 0 && b.paragraphs == tableParagraphs_) return b.segment;
    return 0;
  }
  uint16_t entry(uint32_t v) const { return h().machine().memory.read16(tableSegment(), static_cast<uint16_t>(v * 2)); }
  void poke(uint32_t v, uint16_t value) {
    h().machine().memory.write16(tableSegment(), static_cast<uint16_t>(v * 2), value);
  }
  // The first entry in first..last that does not hold expected(v), or -1.
  template <class F>
  long firstWrong(uint32_t first, uint32_t last, F expected) const {
    for (uint32_t v = first; v <= last; ++v)
      if (entry(v) != expected(v)) return static_cast<long>(v);
    return -1;
  }

  uint16_t tableParagraphs_ = 0;
};

TEST_P(PipelineTest, OpenDisplaySetsZoomOne) {
  restart(4);
  setZoom(4);
  EXPECT_EQ(getZoom(), 4);
  open(4);
  EXPECT_EQ(getZoom(), 1);
}

struct TableCase {
  uint16_t z;
  uint32_t lastWritten;  // g * z - 1
};

// Entry v = v div z up to g * z - 1; the entry after keeps what it held.
TEST_P(PipelineTest, SetZoomWritesExactlyGTimesZEntries) {
  const TableCase cases[] = {{2, 2559}, {3, 3839}, {25, 31999}, {26, 32759}, {32, 32735}, {64, 32703}};
  restart(64);  // a table of 0x8000 entries
  ASSERT_NE(tableSegment(), 0);
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.z);
    for (uint32_t v = 0; v < 0x8000; ++v) poke(v, 0xBEEF);
    setZoom(c.z);
    EXPECT_EQ(getZoom(), c.z);
    EXPECT_EQ(firstWrong(0, c.lastWritten, [&](uint32_t v) { return v / c.z; }), -1);
    EXPECT_EQ(entry(c.lastWritten + 1), 0xBEEF);
  }
}

TEST_P(PipelineTest, TableAboveTheWrittenPartKeepsItsAllocationContents) {
  restart(4);
  setZoom(2);
  EXPECT_EQ(firstWrong(0, 2559, [](uint32_t v) { return v / 2; }), -1);
  EXPECT_EQ(firstWrong(2560, 5119, [](uint32_t v) { return v; }), -1);
}

TEST_P(PipelineTest, TableIsRebuiltOnlyWhenTheDivisorChanges) {
  restart(4);
  setZoom(3);
  poke(7, 0x1234);
  setZoom(1);
  setZoom(3);
  EXPECT_EQ(entry(7), 0x1234);
  EXPECT_EQ(getZoom(), 3);
  setZoom(2);
  EXPECT_EQ(entry(7), 3);
  poke(7, 0x1234);
  setZoom(2);
  EXPECT_EQ(entry(7), 0x1234);
}

TEST_P(PipelineTest, PointsMapThroughWindowZoomAndOrigin) {
  restart(4);
  window(100, 50, 739, 249);
  origin(10, 20);
  setZoom(3);
  dot(107, 58);
  EXPECT_EQ(setPixelList(), (std::vector<Pixel>{{12, 22}}));
  paintFrameBuffer(0);
  setZoom(1);
  dot(107, 58);
  EXPECT_EQ(setPixelList(), (std::vector<Pixel>{{17, 28}}));
}

// Decisions for divisors the table cannot serve: SetZoom refuses them and
// keeps the previous zoom and table.
struct ZoomCase {
  uint16_t maxZoom;  // 1: no table
  uint16_t z;
  bool accepted;
};

TEST_P(PipelineTest, DivisorsTheTableCannotServeAreRefused) {
  const ZoomCase cases[] = {
      {1, 2, false},         // no table
      {1, 1, true},
      {4, 0, false},         // would divide by zero
      {4, 5, false},         // 6,400 entries, the block holds 5,128
      {4, 4, true},
      {2, 3, false},
      {64, 1000, true},      // 32 device values, 32,000 entries
      {64, 0x7FFF, true},    // one device value
      {64, 0x8000, false},   // not even one device value fits
      {64, 0xFFFF, false},
      {51, 51, true},        // a block past 64 KB
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "maxZoom " << c.maxZoom << ", zoom " << c.z);
    restart(c.maxZoom);
    const bool table = tableSegment() != 0;
    if (table) setZoom(2);
    const uint16_t before = getZoom();
    std::vector<uint16_t> tableBefore;
    if (table)
      for (uint32_t v = 0; v < 0x8000 && v < uint32_t(c.maxZoom) * 1280; ++v) tableBefore.push_back(entry(v));
    MemoryGuard guard(h());
    setZoom(c.z);
    EXPECT_EQ(getZoom(), c.accepted ? c.z : before);
    if (table && !c.accepted)
      for (uint32_t v = 0; v < tableBefore.size(); ++v) ASSERT_EQ(entry(v), tableBefore[v]) << v;
    // Drawing at whatever zoom resulted stays inside the frame buffer.
    h().call(28, words({0, 0, 1279, 399}));
    h().call(44, words({0, 0, 1279, 399}));
    EXPECT_TRUE(guard.onlyAllowedChanged());
  }
}

// Offsets past the written part of the table (a window wider than the
// screen at this zoom) are divided directly: the mapping stays exact and
// nothing past the written entries is read.
TEST_P(PipelineTest, OffsetsPastTheWrittenTableAreDividedExactly) {
  restart(4);
  setZoom(2);  // entries 2,560 and up still read v
  window(0, 0, 5000, 399);
  origin(-1000, 0);
  dot(3000, 0);  // 3000 div 2 - 1000
  EXPECT_EQ(setPixelList(), (std::vector<Pixel>{{500, 0}}));

  restart(64);
  setZoom(64);  // entries 0..32,703 written
  window(-32768, 0, 32767, 399);
  dot(32767, 64);  // offset 65,535
  EXPECT_EQ(setPixelList(), (std::vector<Pixel>{{1023, 1}}));
}

// RestoreState can bring back a zoom the table does not hold; the mapping
// then divides by the restored zoom instead of reading the other mapping.
TEST_P(PipelineTest, RestoredZoomThatTheTableDoesNotHoldMapsByDivision) {
  restart(4);
  window(0, 0, 99, 99);
  setZoom(2);
  h().call("SaveState", {});
  setZoom(4);
  h().call("RestoreState", {});
  EXPECT_EQ(getZoom(), 2);
  dot(10, 14);
  EXPECT_EQ(setPixelList(), (std::vector<Pixel>{{5, 7}}));
}

// FreeZoomTable leaves the zoom as it was; later drawing maps by division
// and touches nothing of the released block.
TEST_P(PipelineTest, FreedTableIsNeverUsed) {
  restart(4);
  window(0, 0, 99, 99);
  setZoom(4);
  h().call("FreeZoomTable", {});
  MemoryGuard guard(h());
  dot(8, 13);
  EXPECT_EQ(setPixelList(), (std::vector<Pixel>{{2, 3}}));
  setZoom(3);  // no table any more: refused
  EXPECT_EQ(getZoom(), 4);
  h().call(44, words({0, 0, 99, 99}));
  EXPECT_EQ(setPixels(), 25 * 25);
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

WY700_HOST_TESTS(PipelineTest);

}  // namespace
}  // namespace wy700::testing

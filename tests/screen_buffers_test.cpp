// SaveRegion, RestoreRegion and CopyRows: screen bytes to and from the
// WorkBuffer, in device coordinates, whole bytes and whatever the mode.
#include <algorithm>
#include <sstream>
#include <vector>

#include "tests/host_test.h"

namespace wy700::testing {
namespace {

constexpr int kWorkBufferBytes = 16384;

class ScreenBuffersTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    openFullScreen(1);
    workBuffer_ = h().call("GetWorkBuffer", {}).dx;
    ASSERT_NE(workBuffer_, 0);
  }

  void save(int x1, int y1, int x2, int y2) { h().call(49, words({x1, y1, x2, y2})); }
  void restore() { h().call("RestoreRegion", {}); }
  host::FarPtr copyRows(int firstRow, int rowCount) {
    const host::FarPtr descriptor = h().cell(6);
    h().call(51, words({firstRow, rowCount, descriptor.segment, descriptor.offset}));
    return descriptor;
  }
  std::vector<uint16_t> descriptorWords(host::FarPtr d) const {
    return {h().read16(d), h().read16({d.segment, uint16_t(d.offset + 2)}),
            h().read16({d.segment, uint16_t(d.offset + 4)})};
  }

  uint8_t work(int offset) const { return h().machine().memory.read8(workBuffer_, uint16_t(offset)); }
  void fillWork(uint8_t value) {
    for (int i = 0; i < kWorkBufferBytes; ++i) h().machine().memory.write8(workBuffer_, uint16_t(i), value);
  }
  // Every frame-buffer byte different from its neighbours: row * 7 + column.
  static uint8_t distinct(int row, int column) { return uint8_t(row * 7 + column); }
  void paintDistinct() {
    for (int row = 0; row < 400; ++row)
      for (int c = 0; c < 160; ++c) h().machine().memory.write8(0xA000, uint16_t(row * 160 + c), distinct(row, c));
  }

  uint16_t workBuffer_ = 0;
};

// (13, 10)-(20, 11): x1 goes down to 8, so columns 1 and 2 (pixels 8..23)
// of two rows are saved, 4 bytes packed at the start of the WorkBuffer; the
// restore puts back pixels that lay outside the rectangle asked for too.
TEST_P(ScreenBuffersTest, SaveRegionWidensToWholeBytes) {
  paintDistinct();
  fillWork(0xEE);
  save(13, 10, 20, 11);
  EXPECT_EQ(work(0), distinct(10, 1));
  EXPECT_EQ(work(1), distinct(10, 2));
  EXPECT_EQ(work(2), distinct(11, 1));
  EXPECT_EQ(work(3), distinct(11, 2));
  EXPECT_EQ(work(4), 0xEE);

  paintFrameBuffer(0);
  save(13, 10, 20, 11);
  h().call("FillRect", {0, 9, 31, 12});
  h().call("SetXorMode", {});  // no effect on the copy
  restore();
  EXPECT_EQ(picture(0, 9, 31, 12),
            "################################\n"
            "########................########\n"
            "########................########\n"
            "################################\n");
}

// A restore happens once: the second call changes nothing, even after the
// screen changed; without a save there is nothing to restore.
TEST_P(ScreenBuffersTest, RestoreRegionRunsOnce) {
  paintFrameBuffer(0x0F);
  restore();
  EXPECT_EQ(fb(0), 0x0F);

  save(0, 0, 15, 1);
  paintFrameBuffer(0xF0);
  restore();
  EXPECT_EQ(fb(0), 0x0F);
  EXPECT_EQ(fb(161), 0x0F);
  paintFrameBuffer(0x33);
  restore();
  EXPECT_EQ(fb(0), 0x33);
  EXPECT_EQ(setPixels(), 4 * 1280 * 400 / 8);
}

// The saved copy is whatever the WorkBuffer's start holds at restore time:
// anything that writes there in between (the host through GetWorkBuffer, the
// fills and bitmaps that use the buffer) replaces what is written back.
TEST_P(ScreenBuffersTest, RestoreWritesBackWhatTheWorkBufferHolds) {
  paintFrameBuffer(0);
  save(800, 100, 823, 101);  // 3 bytes by 2 rows, columns 100..102
  for (int i = 0; i < 6; ++i) h().machine().memory.write8(workBuffer_, uint16_t(i), uint8_t(0x11 * (i + 1)));
  restore();
  EXPECT_EQ(fb(100 * 160 + 100), 0x11);
  EXPECT_EQ(fb(100 * 160 + 102), 0x33);
  EXPECT_EQ(fb(101 * 160 + 100), 0x44);
  EXPECT_EQ(fb(101 * 160 + 102), 0x66);
  EXPECT_EQ(setPixels(), 2 + 2 + 4 + 2 + 4 + 4);
}

// Regions outside the limits are cut to the screen and to the 16,384 bytes
// of the WorkBuffer; inverted corners or a region wholly off the screen save
// an empty region, which replaces the previous one. The restored bytes are
// found by saving an empty screen and restoring over a full one.
TEST_P(ScreenBuffersTest, RegionsAreCutToTheScreenAndTheWorkBuffer) {
  struct Case {
    int x1, y1, x2, y2;
    int column1, row1, column2, row2;  // bytes restored; column1 -1: none
  };
  const Case cases[] = {
      {13, 10, 20, 11, 1, 10, 2, 11},
      {1279, 399, 1279, 399, 159, 399, 159, 399},
      {-20, -5, 30, 3, 0, 0, 3, 3},
      {1270, 395, 5000, 900, 158, 395, 159, 399},
      {0, 0, 1279, 399, 0, 0, 159, 101},  // 102 whole rows fit
      {-32768, -32768, 32767, 32767, 0, 0, 159, 101},
      {8, 0, 15, 399, 1, 0, 1, 399},      // one byte column, every row
      {0, 0, 1279, 1, 0, 0, 159, 1},
      {20, 5, 10, 6, -1, 0, 0, 0},  // inverted
      {10, 6, 20, 5, -1, 0, 0, 0},
      {1280, 0, 2000, 10, -1, 0, 0, 0},
      {0, 400, 10, 500, -1, 0, 0, 0},
      {-100, 0, -1, 10, -1, 0, 0, 0},
  };
  MemoryGuard guard(h());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")");
    paintFrameBuffer(0);
    save(0, 0, 1279, 399);  // a previous region, replaced by the next save
    save(c.x1, c.y1, c.x2, c.y2);
    paintFrameBuffer(0xFF);
    restore();
    int wrong = 0;
    for (int row = 0; row < 400; ++row)
      for (int col = 0; col < 160; ++col) {
        const bool restored = c.column1 >= 0 && col >= c.column1 && col <= c.column2 && row >= c.row1 && row <= c.row2;
        wrong += fb(row * 160 + col) != (restored ? 0x00 : 0xFF);
      }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

// (395, 10): the descriptor names the WorkBuffer and 160 bytes a row; rows
// 395..399 fill the first 800 bytes, the next 800 are zero, the rest of the
// buffer is left alone. The mode does not matter.
TEST_P(ScreenBuffersTest, CopyRowsPastTheLastRow) {
  paintDistinct();
  fillWork(0xEE);
  h().call("SetXorMode", {});
  const host::FarPtr d = copyRows(395, 10);
  EXPECT_EQ(descriptorWords(d), (std::vector<uint16_t>{0, workBuffer_, 160}));
  int wrong = 0;
  for (int i = 0; i < 800; ++i) wrong += work(i) != distinct(395 + i / 160, i % 160);
  for (int i = 800; i < 1600; ++i) wrong += work(i) != 0;
  for (int i = 1600; i < kWorkBufferBytes; ++i) wrong += work(i) != 0xEE;
  EXPECT_EQ(wrong, 0);
}

// Copy row i holds screen row firstRow + i, zero where that row is off the
// screen (above as below); counts above 102 are cut to the 102 rows that fit,
// counts of 0 and below copy nothing. The descriptor is written every time.
TEST_P(ScreenBuffersTest, CopyRowsCountsAndRowsOffTheScreen) {
  struct Case {
    int firstRow, rowCount;
    int rowsWritten;
  };
  const Case cases[] = {
      {0, 50, 50},     {10, 1, 1},      {399, 1, 1},      {0, 102, 102},   {0, 103, 102},  {300, 32767, 102},
      {-5, 10, 10},    {400, 3, 3},     {32767, 102, 102}, {-32768, 5, 5}, {-101, 102, 102}, {10, 0, 0},
      {10, -1, 0},     {10, -32768, 0},
  };
  paintDistinct();
  MemoryGuard guard(h());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CopyRows(" << c.firstRow << ", " << c.rowCount << ")");
    fillWork(0xEE);
    h().forgetPlacements();
    const host::FarPtr d = copyRows(c.firstRow, c.rowCount);
    guard.allow(d, 6);
    EXPECT_EQ(descriptorWords(d), (std::vector<uint16_t>{0, workBuffer_, 160}));
    int wrong = 0;
    for (int i = 0; i < kWorkBufferBytes; ++i) {
      const int copyRow = i / 160, row = c.firstRow + copyRow;
      const int want = copyRow >= c.rowsWritten ? 0xEE : (row >= 0 && row < 400 ? distinct(row, i % 160) : 0);
      wrong += work(i) != want;
    }
    EXPECT_EQ(wrong, 0);
  }
  // A descriptor at the end of the host's segment wraps to its offset 0.
  const host::FarPtr end{h().hostDataSegment(), 0xFFFC};
  h().call(51, words({0, 1, end.segment, end.offset}));
  guard.allow(end, 6);
  EXPECT_EQ(h().read16(end), 0);
  EXPECT_EQ(h().read16({end.segment, 0xFFFE}), workBuffer_);
  EXPECT_EQ(h().read16({end.segment, 0}), 160);
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

// Without a WorkBuffer (before the first allocation, after FreeZoomTable):
// SaveRegion saves nothing, RestoreRegion writes nothing, CopyRows only
// writes the descriptor, with the null pointer GetWorkBuffer also reports.
TEST_P(ScreenBuffersTest, NothingIsCopiedWithoutAWorkBuffer) {
  save(0, 0, 99, 9);
  h().call("FreeZoomTable", {});
  ASSERT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "after FreeZoomTable" : "before any allocation");
    paintFrameBuffer(0x5A);
    MemoryGuard guard(h());
    restore();  // after FreeZoomTable: the region saved before the buffer went
    save(0, 0, 1279, 399);
    restore();
    const host::FarPtr d = copyRows(0, 50);
    guard.allow(d, 6);
    EXPECT_EQ(descriptorWords(d), (std::vector<uint16_t>{0, 0, 160}));
    EXPECT_TRUE(std::all_of(h().frameBuffer().begin(), h().frameBuffer().end(), [](uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(guard.onlyAllowedChanged());
    restart();
    h().handshake();
  }
}

WY700_HOST_TESTS(ScreenBuffersTest);

}  // namespace
}  // namespace wy700::testing

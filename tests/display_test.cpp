// Opening and closing the display, and the two DOS blocks it owns.
#include <algorithm>

#include "tests/host_test.h"

namespace wy700::testing {
namespace {

using pc::DosCallRecord;

// Opens and closes the display through the driver's calls and checks what that leaves behind: DOS
// blocks, port writes, the frame buffer and the BIOS video state. SetUp does the handshake and
// then clears the DOS log, so each test starts with an empty log. The helpers look at memory from
// two sides: the arena shows which blocks exist now, the log shows which requests were made and in
// what order. A test that uses up memory must do so before it takes its arena snapshot.
class DisplayTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    h().handshake();
    h().machine().dos.clearLog();
  }

  std::vector<pc::ArenaBlock> allocatedBlocks() const {
    std::vector<pc::ArenaBlock> out;
    for (const auto& b : h().arena())
      if (b.owner != 0) out.push_back(b);
    return out;
  }
  const std::vector<DosCallRecord>& dosLog() const { return host_->machine().dos.log(); }
  // Segment of the allocated block of exactly `paragraphs`, or 0.
  uint16_t blockOfSize(uint16_t paragraphs) const {
    for (const auto& b : h().arena())
      if (b.owner != 0 && b.paragraphs == paragraphs) return b.segment;
    return 0;
  }
  // Failed requests are left out because the probe for the largest block fails on purpose. The
  // sizes come out in call order, fillers included.
  std::vector<uint16_t> allocationSizes() const {
    std::vector<uint16_t> out;
    for (const auto& r : dosLog())
      if (r.function == 0x48 && r.outcome.ok) out.push_back(r.bx);
    return out;
  }
  // Takes free memory away until only `leave` paragraphs remain in one block.
  void exhaustMemory(uint16_t leave) {
    // No block can be 0xFFFF paragraphs long, so DOS refuses and returns the largest free size in
    // BX. One more paragraph is held back for the arena header of the remainder: with 1000 free
    // and leave 300, 699 are taken, the header uses 1 and 300 stay free.
    const pc::DosOutcome probe = h().machine().dos.allocate(0xFFFF);
    ASSERT_FALSE(probe.ok);
    ASSERT_GT(probe.bx, leave + 1);
    ASSERT_TRUE(h().machine().dos.allocate(static_cast<uint16_t>(probe.bx - leave - 1)).ok);
    h().machine().dos.clearLog();
  }
};

TEST_P(DisplayTest, OpenSetsUpTheBoardClearsTheScreenAndReportsTheWorkBuffer) {
  paintFrameBuffer(0xFF);
  h().machine().bios.setMode(3);
  h().machine().bios.selectPage(1);
  const OpenResult r = open(1);
  EXPECT_EQ(r.statusByte(), 0);
  const uint16_t wb = blockOfSize(0x400);
  ASSERT_NE(wb, 0);
  EXPECT_EQ(r.segment(), wb);
  const std::vector<pc::PortWrite> expected = {{0x3DF, 0x00A8, 2}, {0x3DE, 0, 2}, {0x3DD, 0, 2}};
  EXPECT_EQ(h().portLog(), expected);
  EXPECT_TRUE(std::all_of(h().frameBuffer().begin(), h().frameBuffer().end(), [](uint8_t b) { return b == 0; }));
  // GetWorkBuffer hands out the same block, offset 0.
  const host::CallResult wbPtr = h().call("GetWorkBuffer", {});
  EXPECT_EQ(wbPtr.dx, wb);
  EXPECT_EQ(wbPtr.ax, 0);
  EXPECT_EQ(h().call("GetZoom", {}).ax, 1);
}

TEST_P(DisplayTest, BlocksAreAllocatedHighWithAFillerBelowThem) {
  const pc::DosOutcome largest = h().machine().dos.allocate(0xFF00);
  h().machine().dos.clearLog();
  const uint16_t L = largest.bx;
  open(2);
  // Zoom table: 321 paragraphs; then the work buffer: 0x400 paragraphs.
  const std::vector<DosCallRecord>& log = dosLog();
  // Each block costs four DOS calls: a probe for the largest size, a filler, the block itself, and
  // the release of the filler. DOS takes the low end of free memory by default, so the filler is
  // what pushes the block up.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].bx, 0xFF00);
  EXPECT_FALSE(log[0].outcome.ok);
  EXPECT_EQ(log[0].outcome.ax, 8);
  EXPECT_EQ(log[0].outcome.bx, L);
  // The 2 is for arena headers: L paragraphs hold the filler of L - 323, one header, the 321 of
  // the table and one paragraph left over.
  EXPECT_EQ(log[1].bx, L - 2 - 321);
  EXPECT_TRUE(log[1].outcome.ok);
  EXPECT_EQ(log[2].bx, 321);
  EXPECT_EQ(log[3].function, 0x49);
  EXPECT_EQ(log[3].es, log[1].outcome.ax);
  EXPECT_EQ(log[5].bx, L - 323 - 2 - 0x400);  // the first filler's area, less the new block
  // Both blocks end up at the top of conventional memory, free space below.
  const auto blocks = allocatedBlocks();
  const uint16_t table = blockOfSize(321);
  const uint16_t wb = blockOfSize(0x400);
  ASSERT_NE(table, 0);
  ASSERT_NE(wb, 0);
  EXPECT_GT(table, wb);
  EXPECT_GE(table + 321, 0xA000 - 2);
  const pc::DosOutcome after = h().machine().dos.allocate(0xFF00);
  EXPECT_GE(after.bx, L - 321 - 0x400 - 4);
}

TEST_P(DisplayTest, ZoomTableSizeFollowsTheLargestZoom) {
  struct Case {
    uint16_t maxZoom;
    uint16_t paragraphs;  // 0 = no table
    uint16_t entries;
  };
  // The entry count is 1280 times the zoom while that fits in 16 bits: 51 gives 65280, but 52
  // would give 66560 and gets 32768 instead, as do 0 and 1000. Entries are 2-byte words and one
  // paragraph is added: 2560 entries are 5120 bytes, or 320 paragraphs, plus 1 makes 321.
  const Case cases[] = {{1, 0, 0},          {2, 321, 2560},       {51, 8161, 65280},
                        {52, 4097, 32768},  {0, 4097, 32768},     {1000, 4097, 32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxZoom);
    restart();
    h().handshake();
    h().machine().dos.clearLog();
    const OpenResult r = open(c.maxZoom, 2);  // AllocZoomTable
    EXPECT_EQ(r.statusByte(), 0);
    std::vector<uint16_t> expected;
    if (c.paragraphs != 0) expected.push_back(c.paragraphs);
    expected.push_back(0x400);
    std::vector<uint16_t> sizes = allocationSizes();
    // drop the fillers: every other successful allocation
    std::vector<uint16_t> blocks;
    // Successes alternate between filler and block: for zoom 2 they are filler, 321, filler,
    // 0x400, so the blocks sit at the odd indexes.
    for (std::size_t i = 1; i < sizes.size(); i += 2) blocks.push_back(sizes[i]);
    EXPECT_EQ(blocks, expected);
    if (c.paragraphs == 0) continue;
    const uint16_t table = blockOfSize(c.paragraphs);
    ASSERT_NE(table, 0);
    bool identity = true;
    // Eight words fill a paragraph, so entry 10 is at segment table + 1, offset 4. The segment has
    // to move along because 65280 entries take 130560 bytes, more than one segment can reach.
    for (uint32_t i = 0; i < c.entries; ++i)
      identity &= h().machine().memory.read16(static_cast<uint16_t>(table + (i >> 3)),
                                              static_cast<uint16_t>((i & 7) * 2)) == i;
    EXPECT_TRUE(identity);
  }
}

TEST_P(DisplayTest, ExistingZoomTableIsKept) {
  open(2, 2);
  h().machine().dos.clearLog();
  // Zoom 3 would need 481 paragraphs by the sizing rule above, yet the block of 321 must survive.
  const OpenResult r = open(3, 2);
  EXPECT_EQ(r.statusByte(), 0);
  EXPECT_NE(blockOfSize(321), 0);
  EXPECT_TRUE(allocationSizes().empty());  // the work buffer exists too
  EXPECT_EQ(r.segment(), blockOfSize(0x400));
}

TEST_P(DisplayTest, ZoomTableThatDoesNotFitLeavesNothingBehind) {
  exhaustMemory(300);
  const auto before = h().arena();
  // XOR mode is set before the events are counted, so an open that went back to OR mode would add
  // events and be noticed.
  h().call("SetXorMode", {});
  const auto interrupts = h().machine().interruptLog.size();
  const OpenResult r = open(2, 2);
  EXPECT_EQ(r.statusByte(), 8);
  EXPECT_EQ(h().read16(r.bufferSegment), 0xCCCC);  // not written
  EXPECT_EQ(h().arena(), before);
  // The raster mode is left alone: no mode switch happened.
  EXPECT_EQ(h().machine().interruptLog.size(), interrupts);
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
}

TEST_P(DisplayTest, OpenWithoutRoomForTheWorkBufferStillOpensTheDisplay) {
  // Zoom 1 needs no table, so the work buffer of 0x400 paragraphs is the request that fails.
  exhaustMemory(100);
  const auto before = h().arena();
  const OpenResult r = open(1);
  EXPECT_EQ(r.statusByte(), 8);
  EXPECT_EQ(h().read16(r.bufferSegment), 0xCCCC);
  EXPECT_EQ(h().arena(), before);
  EXPECT_EQ(h().portLog().size(), 3u);
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
}

TEST_P(DisplayTest, OpenTwiceLeavesTheHardwareAndScreenAlone) {
  const OpenResult first = open(1);
  h().machine().memory.write8(0xA000, 500, 0x81);
  h().call("SetXorMode", {});
  const OpenResult second = open(1);
  EXPECT_EQ(second.statusByte(), 0);
  EXPECT_EQ(second.segment(), first.segment());
  EXPECT_EQ(h().portLog().size(), 3u);
  EXPECT_EQ(fb(500), 0x81);
  EXPECT_EQ(h().call("GetZoom", {}).ax, 1);
  // OR mode again: the last interrupt events are a mode switch.
  const auto& log = h().machine().interruptLog;
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), pc::InterruptEvent::Enabled);
}

TEST_P(DisplayTest, CloseRestoresTheTextDisplayAndReleasesTheBlocks) {
  h().machine().bios.setMode(3);
  h().machine().bios.selectPage(2);
  h().machine().bios.setCursor(2, 5, 7);
  open(4);
  // The BIOS must be out of mode 3 here, or the check of the restored mode would pass without any
  // work by CloseDisplay.
  h().machine().bios.setMode(0x40);  // the board's bitmap mode, as far as the BIOS knows
  h().machine().memory.write8(0xA000, 10, 0xFF);
  h().machine().memory.write16(0xB000, 0xFFFE, 0xABCD);
  h().call("CloseDisplay", {});
  EXPECT_TRUE(std::all_of(h().frameBuffer().begin(), h().frameBuffer().end(), [](uint8_t b) { return b == 0; }));
  const auto text = h().textBuffer();
  bool blank = true;
  // Each text cell is a character byte and an attribute byte. The last pair checked is at 0xFFFC,
  // since the word at 0xFFFE must keep its value.
  for (int off = 0; off < 0xFFFE; off += 2) blank &= text[off] == 0x20 && text[off + 1] == 0x07;
  EXPECT_TRUE(blank);
  EXPECT_EQ(h().machine().memory.read16(0xB000, 0xFFFE), 0xABCD);  // one word short of the segment
  const pc::VideoState& video = h().machine().bios.state();
  EXPECT_EQ(video.mode, 3);
  EXPECT_EQ(video.page, 2);
  EXPECT_EQ(video.cursor[2], (pc::CursorPosition{0, 0}));
  EXPECT_EQ(allocatedBlocks().size(), 3u);                  // host data, host stack, driver
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
}

TEST_P(DisplayTest, CloseWithoutOpenTouchesNoHardwareButReleasesTheBlocks) {
  const std::vector<uint8_t> textBefore(h().textBuffer().begin(), h().textBuffer().end());
  const pc::VideoState videoBefore = h().machine().bios.state();
  // AllocZoomTable gets the memory but does not set up the board, so there are blocks to release
  // and no display to restore.
  open(2, 2);
  h().call("CloseDisplay", {});
  EXPECT_TRUE(h().portLog().empty());
  EXPECT_EQ(h().machine().bios.state(), videoBefore);
  EXPECT_EQ(std::vector<uint8_t>(h().textBuffer().begin(), h().textBuffer().end()), textBefore);
  EXPECT_EQ(allocatedBlocks().size(), 3u);
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
}

TEST_P(DisplayTest, FreeZoomTableWhileOpenReleasesBothBlocksAndKeepsTheDisplayOpen) {
  open(2);
  h().call("FreeZoomTable", {});
  EXPECT_EQ(allocatedBlocks().size(), 3u);
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
  const OpenResult again = open(1);
  EXPECT_EQ(again.statusByte(), 0);
  EXPECT_EQ(h().portLog().size(), 3u);  // still open: the board is not set up again
  EXPECT_NE(blockOfSize(0x400), 0);     // the work buffer is made again
}

TEST_P(DisplayTest, OpenAndCloseWriteOnlyTheDriversMemoryAndTheOutCells) {
  const host::FarPtr seg = h().cell(2);
  const host::FarPtr status = h().cell(1);
  {
    MemoryGuard guard(h());
    guard.allow(seg, 2);
    guard.allow(status, 1);
    h().call("OpenDisplay", {seg.segment, seg.offset, 51, status.segment, status.offset});
    EXPECT_TRUE(guard.onlyAllowedChanged());
  }
  // A new guard with nothing allowed: CloseDisplay has no out cells, so even the two cells that
  // OpenDisplay wrote must now stay unchanged.
  MemoryGuard guard(h());
  h().call("CloseDisplay", {});
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

WY700_HOST_TESTS(DisplayTest);

}  // namespace
}  // namespace wy700::testing

// The simulated DOS allocator itself: the driver's memory behaviour is only
// as faithful as this.
#include <gtest/gtest.h>

#include "pc/dos_arena.h"

namespace pc {
namespace {

// Runs allocate, release and resize on a small arena laid over simulated memory and checks the
// segments, sizes and error codes that come back. Each block costs one extra paragraph for the
// header just below its segment, so expected values have to count it. Every test gets a fresh
// fixture and so starts from one undivided free block.
class DosArenaTest : public ::testing::Test {
 protected:
  // Must stay declared before dos, whose initializer uses it.
  Memory memory;
  // 0x1000 .. 0x2000: one free block of 0xFFF paragraphs.
  DosArena dos{memory, 0x1000, 0x2000};

  // No block can be this large, so the request fails, takes nothing and reports the largest free
  // size in bx.
  uint16_t largest() { return dos.allocate(0xFFFF).bx; }
};

TEST_F(DosArenaTest, FirstFitSplitsTheBlockAndRefusesWithTheLargestSize) {
  EXPECT_EQ(largest(), 0xFFF);
  const DosOutcome a = dos.allocate(0x100);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.ax, 0x1001);
  const DosOutcome b = dos.allocate(0x100);
  EXPECT_EQ(b.ax, 0x1102);
  const DosOutcome refused = dos.allocate(0xF00);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.ax, dos_error::kNotEnoughMemory);
  // Two blocks of 0x100 paragraphs plus their headers take 0x202, which leaves 0xDFD.
  EXPECT_EQ(refused.bx, 0xFFF - 0x202);
  EXPECT_TRUE(dos.chainIntact());
}

TEST_F(DosArenaTest, FreedNeighboursMergeOnTheNextWalk) {
  const DosOutcome a = dos.allocate(0x100);
  const DosOutcome b = dos.allocate(0x100);
  dos.allocate(0x100);
  ASSERT_TRUE(dos.release(a.ax).ok);
  ASSERT_TRUE(dos.release(b.ax).ok);
  // 0x100 + 1 + 0x100 paragraphs are free in one piece now.
  const DosOutcome c = dos.allocate(0x201);
  ASSERT_TRUE(c.ok);
  // The free tail could also hold 0x201 paragraphs, so only the address proves the merge.
  EXPECT_EQ(c.ax, a.ax);
}

TEST_F(DosArenaTest, ReleaseAndResizeRejectWhatIsNotABlock) {
  const DosOutcome a = dos.allocate(0x10);
  // These two need an intact chain, so they run before the header is overwritten.
  EXPECT_EQ(dos.release(a.ax + 1).ax, dos_error::kInvalidBlock);
  EXPECT_EQ(dos.resize(0x1800, 4).ax, dos_error::kInvalidBlock);
  // A trashed chain is reported as such.
  memory.write8(0x1000, 0, 'X');
  EXPECT_EQ(dos.allocate(1).ax, dos_error::kArenaTrashed);
  EXPECT_EQ(dos.release(a.ax).ax, dos_error::kArenaTrashed);
  EXPECT_EQ(dos.resize(a.ax, 1).ax, dos_error::kArenaTrashed);
}

TEST_F(DosArenaTest, ResizeGrowsIntoFreeSpaceShrinksAndReportsTheMaximum) {
  const DosOutcome a = dos.allocate(0x10);
  ASSERT_TRUE(dos.resize(a.ax, 0x40).ok);
  EXPECT_EQ(dos.blocks()[0].paragraphs, 0x40);
  ASSERT_TRUE(dos.resize(a.ax, 0x08).ok);
  EXPECT_EQ(dos.blocks()[0].paragraphs, 0x08);
  const DosOutcome b = dos.allocate(0x100);
  ASSERT_TRUE(b.ok);
  const DosOutcome tooBig = dos.resize(a.ax, 0x200);
  EXPECT_FALSE(tooBig.ok);
  EXPECT_EQ(tooBig.ax, dos_error::kNotEnoughMemory);
  EXPECT_EQ(tooBig.bx, b.ax - a.ax - 1);  // up to the next block
  EXPECT_TRUE(dos.chainIntact());
}

TEST_F(DosArenaTest, LogRecordsEveryCallWithItsOutcome) {
  // Entries are checked by index, so the log has to start empty.
  dos.clearLog();
  const DosOutcome a = dos.allocate(0x20);
  dos.release(a.ax);
  ASSERT_EQ(dos.log().size(), 2u);
  EXPECT_EQ(dos.log()[0].function, 0x48);
  EXPECT_EQ(dos.log()[0].bx, 0x20);
  EXPECT_EQ(dos.log()[1].function, 0x49);
  EXPECT_EQ(dos.log()[1].es, a.ax);
}

}  // namespace
}  // namespace pc

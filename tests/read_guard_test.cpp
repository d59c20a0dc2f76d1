// The read guard: which memory a call may read (Host::driverReadableRanges)
// and a call that reads elsewhere failing with the address it read.
#include <algorithm>
#include <stdexcept>

#include "tests/host_test.h"

namespace wy700::testing {
namespace {

// Checks the set of addresses a driver call may read, first by asking the host for its ranges and
// then by making a real call that strays outside them. The set changes as blocks are allocated and
// released and as data is handed in or forgotten, so readable() fetches it anew for each question.
// Addresses are compared in linear form, which at() makes from segment and offset.
class ReadGuardTest : public HostTest {
 protected:
  bool readable(uint32_t linear) const {
    const auto ranges = h().driverReadableRanges();
    return std::any_of(ranges.begin(), ranges.end(), [&](const host::MemoryRange& r) { return r.contains(linear); });
  }
  uint32_t at(uint16_t segment, uint16_t offset) const { return pc::linear(segment, offset); }
};

TEST_P(ReadGuardTest, ReadableMemoryIsWhatTheDriverOwnsOrWasHanded) {
  h().handshake();
  const OpenResult opened = open(2);  // a work buffer and a zoom table
  const uint16_t work = opened.segment();
  struct Probe {
    const char* what;
    uint32_t linear;
    bool readable;
  };
  const Probe probes[] = {
      {"frame buffer, first byte", 0xA0000, true},
      {"frame buffer, last byte", 0xA0000 + 63999, true},
      {"past the frame buffer", 0xA0000 + 64000, false},
      {"text buffer", 0xB8000, true},
      {"text buffer, last byte", 0xBFFFF, true},
      {"past the text buffer", 0xC0000, false},
      {"interrupt vectors", 0x00000, false},
      {"BIOS data area", 0x00400, false},
      {"the top of memory", 0xFFFF0, false},
      {"driver block", at(h().driverSegment(), 0), true},
      {"host data, last byte", at(h().hostDataSegment(), 0xFFFF), true},
      {"work buffer", at(work, 0), true},
      {"control block of the work buffer", at(static_cast<uint16_t>(work - 1), 0), false},
      {"free memory at the end of the arena", 0x9FFF0, false},
  };
  // The probes sit on both sides of each boundary where possible: a frame buffer of 64000 bytes
  // ends at offset 63999, and a block's control paragraph is not part of the block.
  for (const Probe& p : probes) EXPECT_EQ(readable(p.linear), p.readable) << p.what;
  h().call("CloseDisplay", {});
  EXPECT_FALSE(readable(at(work, 0))) << "the work buffer, once released";
}

TEST_P(ReadGuardTest, AllocatedBlocksStayReadableWhenTheChainIsTrampled) {
  h().handshake();
  const uint16_t work = open(2).segment();
  // The control block is the paragraph directly below the segment handed out.
  const uint16_t mcb = static_cast<uint16_t>(work - 1);
  const uint8_t signature = h().machine().memory.read8(mcb, 0);
  h().machine().memory.write8(mcb, 0, '?');  // what a hostile host might leave there
  // Without a broken chain the checks below would prove nothing.
  ASSERT_FALSE(h().machine().dos.chainIntact());
  EXPECT_TRUE(readable(at(work, 0))) << "the work buffer";
  EXPECT_TRUE(readable(at(h().driverSegment(), 0))) << "the driver block";
  // The saved byte goes back so that the chain is whole again when the test ends.
  h().machine().memory.write8(mcb, 0, signature);
}

TEST_P(ReadGuardTest, HandedInBytesWrapWithinTheirSegmentUntilForgotten) {
  h().handIn({0xFFFF, 0xFFF8}, 16);
  EXPECT_TRUE(readable(at(0xFFFF, 0xFFF8)));
  EXPECT_TRUE(readable(at(0xFFFF, 0xFFFF)));
  EXPECT_TRUE(readable(at(0xFFFF, 0x0007)));
  // Eight of the 16 bytes lie at 0xFFF8 to 0xFFFF and the other eight at 0x0000 to 0x0007, so this
  // is the first byte past the end.
  EXPECT_FALSE(readable(at(0xFFFF, 0x0008)));
  EXPECT_FALSE(readable(at(0xFFFF, 0xFFF7)));
  h().forgetPlacements();
  EXPECT_FALSE(readable(at(0xFFFF, 0xFFF8)));
  const uint16_t call[] = {0x0040, 0x0010, 0, 0};
  // The arguments give the segment first, then the offset. The whole 64 KB segment becomes
  // readable, not just the text from the offset on, as the probes at both its ends show.
  h().handInPointerSegments(37, call);  // BitmapText: text at 0040:0010
  EXPECT_TRUE(readable(at(0x0040, 0x0000)));
  EXPECT_TRUE(readable(at(0x0040, 0xFFFF)));
  EXPECT_FALSE(readable(at(0x0000, 0x03FF)));
}

TEST_P(ReadGuardTest, ACallThatReadsWhatItWasNotHandedFails) {
  if (!h().guardsReads()) GTEST_SKIP() << "this host does not check reads";
  openFullScreen(1);
  // A counted string in the BIOS data area, which the host never handed in.
  h().machine().memory.write8(0x0040, 0x0010, 1);
  h().machine().memory.write8(0x0040, 0x0011, 'A');
  try {
    h().call("BitmapText", {0x0040, 0x0010, 100, 100});
    ADD_FAILURE() << "the call did not fail";
  } catch (const std::runtime_error& e) {
    const std::string error = e.what();
    EXPECT_NE(error.find("BitmapText (slot 37): "), std::string::npos) << error;
    // 0040:0010 is 0x400 + 0x10, the string's count byte, so the call is stopped at the start of
    // the string.
    EXPECT_NE(error.find("linear 00410, outside the memory it owns or was handed"), std::string::npos) << error;
  }
  // Handed in, the same call draws the character.
  h().handIn({0x0040, 0x0010}, 2);
  // The two bytes handed in are the count and its one character. The repeat also shows that the
  // host still works after a failed call.
  h().call("BitmapText", {0x0040, 0x0010, 100, 100});
  EXPECT_GT(setPixels(), 0);
}

WY700_HOST_TESTS(ReadGuardTest);

}  // namespace
}  // namespace wy700::testing

// The load handshake and the dispatch table's fixed slots.
#include <string>

#include "host/slot_catalog.h"
#include "shell/banner.h"
#include "tests/host_test.h"

namespace wy700::testing {
namespace {

class HandshakeTest : public HostTest {
 protected:
  // DOS function 4Ah resizes a memory block, taking its segment in ES and the wanted paragraphs in
  // BX. The log starts afresh with each host that restart() builds.
  std::vector<pc::DosCallRecord> resizes() const {
    std::vector<pc::DosCallRecord> out;
    for (const auto& r : host_->machine().dos.log())
      if (r.function == 0x4A) out.push_back(r);
    return out;
  }
  // Counted in paragraphs of 16 bytes; 0 when no arena block starts at the driver's segment.
  uint16_t driverBlockParagraphs() const {
    for (const auto& b : host_->arena())
      if (b.segment == host_->driverSegment()) return b.paragraphs;
    return 0;
  }
};

const std::string kBannerLine = std::string(WY700_BANNER_TEXT) + "\r\n";

struct MagicCase {
  uint16_t magic;
  uint16_t deviceInfoBefore;
  uint16_t deviceInfoAfter;
  bool loud;  // resizes and prints
};

// 0xA55A and 0xA55B both turn device info 0x7777 into 2, but only 0xA55A stays quiet. 0x0000 and
// 0xA55C leave the field alone and are loud, so a near miss counts as no match.
TEST_P(HandshakeTest, EachMagicSelectsItsBehaviour) {
  const MagicCase cases[] = {
      {0xA55A, 0x7777, 2, false},
      {0xA55B, 0x7777, 2, true},
      {0x0000, 0x7777, 0x7777, true},
      {0xA55C, 0x1234, 0x1234, true},
  };
  for (const MagicCase& c : cases) {
    restart();  // a fresh PC and driver for each magic
    SCOPED_TRACE(c.magic);
    const uint16_t loadedParagraphs = driverBlockParagraphs();
    const host::HandshakeResult r = h().handshake(c.magic, c.deviceInfoBefore);
    EXPECT_EQ(r.block.driverCode, 13);
    EXPECT_EQ(r.block.tableOffset, 0x0073);
    EXPECT_EQ(r.block.tableSegment, h().driverSegment());
    EXPECT_EQ(r.block.hostMagic, c.magic);
    EXPECT_EQ(r.block.deviceInfo, c.deviceInfoAfter);
    // The size covers the whole loaded image.
    EXPECT_GE(r.size, loadedParagraphs);
    if (c.loud) {
      EXPECT_EQ(h().console(), kBannerLine);
      ASSERT_EQ(resizes().size(), 1u);
      EXPECT_EQ(resizes()[0].es, h().driverSegment());
      EXPECT_EQ(resizes()[0].bx, r.size);
      EXPECT_EQ(driverBlockParagraphs(), r.size);
    } else {
      EXPECT_EQ(h().console(), "");
      EXPECT_TRUE(resizes().empty());
      EXPECT_EQ(driverBlockParagraphs(), loadedParagraphs);
    }
  }
}

// The console and the DOS log gather over both calls, so the second handshake must add its own
// banner and its own resize, although the size is unchanged.
TEST_P(HandshakeTest, RepeatingTheHandshakeGivesTheSameBlockAndRepeatsTheBanner) {
  const host::HandshakeResult first = h().handshake(0xA55B, 0);
  const host::HandshakeResult second = h().handshake(0xA55B, 0);
  EXPECT_EQ(first.size, second.size);
  EXPECT_EQ(first.block, second.block);
  EXPECT_EQ(h().console(), kBannerLine + kBannerLine);
  EXPECT_EQ(resizes().size(), 2u);
}

// The line must be shorter than 0x73 - 7 = 108 bytes. DOS function 09h ends a string at '$', so
// text printed that way would stop there. The first line feed must also be the last character.
TEST_P(HandshakeTest, BannerIsOneLineEndingInCarriageReturnLineFeed) {
  EXPECT_LT(kBannerLine.size(), 0x73u - 7u);
  EXPECT_EQ(kBannerLine.find('\n'), kBannerLine.size() - 1);
  EXPECT_EQ(kBannerLine.find('$'), std::string::npos);
}

TEST_P(HandshakeTest, HandshakeWritesOnlyTheBlockAndTheDriversOwnBlock) {
  const host::FarPtr probe = h().cell(16, 0x5A);
  const host::FarPtr block = h().placeHandshakeBlock(0xA55B, 0);
  // Taken after both cells are filled, so the host's own writes belong to the snapshot and do not
  // show up as changes.
  MemoryGuard guard(h());
  guard.allow(block, 10);
  h().handshakeWith(block);
  EXPECT_TRUE(guard.onlyAllowedChanged());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(h().read8({probe.segment, uint16_t(probe.offset + i)}), 0x5A);
}

TEST_P(HandshakeTest, IgnoredCallChangesNothingWhateverItsWords) {
  h().handshake();
  open();
  h().machine().memory.write8(0xA000, 100, 0x42);
  const std::vector<uint8_t> fbBefore(h().frameBuffer().begin(), h().frameBuffer().end());
  const uint16_t colourBefore = h().call("GetColor", {}).ax & 0xFF;
  const uint16_t zoomBefore = h().call("GetZoom", {}).ax;
  // The two counts are compared after GetColor and GetZoom have run once more, so the test also
  // relies on those calls adding nothing to either log.
  const auto portsBefore = h().portLog().size();
  const auto interruptsBefore = h().machine().interruptLog.size();
  MemoryGuard guard(h());
  for (uint16_t w : {0x0000, 0xFFFF, 0x8000, 0x1234}) h().call(18, {w, w, w});
  EXPECT_TRUE(guard.onlyAllowedChanged());
  EXPECT_EQ(std::vector<uint8_t>(h().frameBuffer().begin(), h().frameBuffer().end()), fbBefore);
  EXPECT_EQ(h().call("GetColor", {}).ax & 0xFF, colourBefore);
  EXPECT_EQ(h().call("GetZoom", {}).ax, zoomBefore);
  EXPECT_EQ(h().portLog().size(), portsBefore);
  EXPECT_EQ(h().machine().interruptLog.size(), interruptsBefore);
}

TEST_P(HandshakeTest, EverySlotRemovesItsArgumentsAndReturns) {
  h().handshake();
  ASSERT_EQ(open().statusByte(), 0);
  fullScreenWindow();
  const host::FarPtr scratch = h().cell(64, 0);
  for (const host::SlotDescription& slot : host::slotCatalog()) {
    SCOPED_TRACE(std::string(slot.name));
    std::vector<uint16_t> words;
    for (const host::ArgDescription& arg : slot.args) {
      if (arg.words == 1) {
        words.push_back(1);
      } else {
        // A point list is passed as its count and then its pointer, segment before offset; a count
        // of 0 makes the list empty.
        if (arg.kind == host::ArgKind::Points) words.push_back(0);
        words.push_back(scratch.segment);
        words.push_back(scratch.offset);
      }
    }
    MemoryGuard guard(h());
    guard.allow(scratch, 64);
    // The image host throws when a call returns with SP changed, as it would with an argument word
    // left on the stack.
    EXPECT_NO_THROW(h().call(slot.number, words));
    EXPECT_TRUE(guard.onlyAllowedChanged());
  }
}

WY700_HOST_TESTS(HandshakeTest);

}  // namespace
}  // namespace wy700::testing

// OR and XOR drawing, and the single-pixel writer that every point ends in.
#include "tests/host_test.h"

namespace wy700::testing {
namespace {

class RasterModeTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    openFullScreen(1);
  }
  // DrawLine with both ends on one point plots a single pixel.
  void plot(uint16_t x, uint16_t y) { h().call("DrawLine", {x, y, x, y}); }
};

TEST_P(RasterModeTest, ModeSwitchMasksInterruptsAndLeavesThemEnabled) {
  for (int slot : {46, 47, 48}) {
    SCOPED_TRACE(slot);
    h().machine().setInterrupts(false);  // the caller had them masked
    h().machine().interruptLog.clear();
    h().call(slot, {});
    const std::vector<pc::InterruptEvent> expected = {pc::InterruptEvent::Masked,
                                                      pc::InterruptEvent::Enabled};
    EXPECT_EQ(h().machine().interruptLog, expected);
    EXPECT_TRUE(h().machine().interruptsEnabled);
  }
}

TEST_P(RasterModeTest, SinglePixelsLandOnTheirBitAndByte) {
  struct Case {
    uint16_t x, y;
    int offset;
    uint8_t value;
  };
  const Case cases[] = {{0, 0, 0, 0x80}, {3, 0, 0, 0x10}, {8, 1, 161, 0x80}, {1279, 399, 63999, 0x01}, {10, 10, 1601, 0x20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    paintFrameBuffer(0);
    plot(c.x, c.y);
    EXPECT_EQ(fb(c.offset), c.value);
    EXPECT_EQ(setPixels(), 1);
  }
}

TEST_P(RasterModeTest, XorPlotsToggleAndOrPlotsSet) {
  plot(3, 0);
  plot(3, 0);
  EXPECT_EQ(fb(0), 0x10);  // OR: the second plot changes nothing
  for (int slot : {46, 48}) {  // both XOR slots
    SCOPED_TRACE(slot);
    h().call(slot, {});
    plot(3, 0);
    EXPECT_EQ(fb(0), 0x00);
    plot(3, 0);
    EXPECT_EQ(fb(0), 0x10);
  }
  h().call("SetOrMode", {});
  plot(3, 0);
  EXPECT_EQ(fb(0), 0x10);
}

TEST_P(RasterModeTest, OpenDisplayAndAllocZoomTableReturnToOrMode) {
  for (int slot : {0, 2}) {
    SCOPED_TRACE(slot);
    h().call("SetXorMode", {});
    open(1, slot);
    plot(100, 100);
    plot(100, 100);
    EXPECT_TRUE(pixel(100, 100));
    paintFrameBuffer(0);
  }
}

WY700_HOST_TESTS(RasterModeTest);

}  // namespace
}  // namespace wy700::testing

// The state record's own operations: colour, save and restore, device
// extent, work buffer pointer.
#include "tests/host_test.h"

namespace wy700::testing {
namespace {

class StateTest : public HostTest {
 protected:
  // The base class is set up first because the handshake already needs the host. Every test then
  // starts with the driver entered but the display not yet open.
  void SetUp() override {
    HostTest::SetUp();
    h().handshake();
  }
  uint8_t colour() { return static_cast<uint8_t>(h().call("GetColor", {}).ax); }
};

// Only the low byte counts: 0x0105 acts as 5 and gives 15, and 0x0100 acts as 0. The low byte of
// 0xFF10 is 16, which is ignored, so the 15 from the row before stays. The order of the rows
// therefore matters.
TEST_P(StateTest, SetColorMapsThroughTheColourMapAndIgnoresValuesAbove15) {
  struct Case {
    uint16_t argument;
    uint8_t expected;
  };
  // Each row starts from the colour the previous one left.
  const Case cases[] = {{7, 15}, {0, 0}, {16, 0}, {255, 0}, {0x0105, 15}, {0x0100, 0}, {1, 15}, {0xFF10, 15}};
  EXPECT_EQ(colour(), 15);  // load-time value
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    h().call("SetColor", {c.argument});
    EXPECT_EQ(colour(), c.expected);
  }
}

TEST_P(StateTest, GetDeviceExtentStoresTheLargestDeviceCoordinates) {
  const host::FarPtr maxX = h().cell(2);
  const host::FarPtr maxY = h().cell(2);
  // The guard is set up before the call, and only the two 2-byte cells may change, so a store that
  // is too wide or goes astray is caught.
  MemoryGuard guard(h());
  guard.allow(maxX, 2);
  guard.allow(maxY, 2);
  h().call("GetDeviceExtent", {maxX.segment, maxX.offset, maxY.segment, maxY.offset});
  EXPECT_EQ(h().read16(maxX), 1279);
  EXPECT_EQ(h().read16(maxY), 399);
  EXPECT_TRUE(guard.onlyAllowedChanged());
}

TEST_P(StateTest, RestoreBeforeAnySaveGivesTheLoadTimeValues) {
  // The colour is moved away from 15 first; otherwise a restore that did nothing would pass as
  // well.
  h().call("SetColor", {0});
  h().call("RestoreState", {});
  EXPECT_EQ(colour(), 15);
}

TEST_P(StateTest, SaveAndRestoreBringBackColourAndCanBeRepeated) {
  h().call("SetColor", {0});
  h().call("SaveState", {});
  // Colours 9, 3 and 12 all read back as 15, so they serve as "not 0". The second restore shows
  // that the first one did not use up the saved state.
  h().call("SetColor", {9});
  h().call("RestoreState", {});
  EXPECT_EQ(colour(), 0);
  h().call("SetColor", {3});
  h().call("RestoreState", {});
  EXPECT_EQ(colour(), 0);
  // One slot only: a new save replaces the old.
  h().call("SetColor", {12});
  h().call("SaveState", {});
  h().call("SetColor", {0});
  h().call("RestoreState", {});
  EXPECT_EQ(colour(), 15);
}

// The pointer comes back with the segment in dx and the offset in ax, so a combined value of 0
// means there is no buffer. The test follows it through both ways of creating the buffer and both
// ways of releasing it.
TEST_P(StateTest, WorkBufferPointerIsNullUnlessTheBufferExists) {
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
  const OpenResult r = open(1, 2);  // AllocZoomTable alone
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dx, r.segment());
  h().call("FreeZoomTable", {});
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
  const OpenResult opened = open(1);
  const host::CallResult wb = h().call("GetWorkBuffer", {});
  EXPECT_EQ(wb.dx, opened.segment());
  EXPECT_EQ(wb.ax, 0);
  h().call("CloseDisplay", {});
  EXPECT_EQ(h().call("GetWorkBuffer", {}).dxax(), 0u);
}

TEST_P(StateTest, ColourSurvivesOpeningAndClosing) {
  h().call("SetColor", {0});
  open(2);
  h().call("CloseDisplay", {});
  EXPECT_EQ(colour(), 0);
}

TEST_P(StateTest, RestoreBeforeAnySaveGivesThePointWindowAtTheOrigin) {
  open(4);
  fullScreenWindow();
  h().call("SetOrigin", {30, 40});
  h().call("MoveTo", {7, 9});
  h().call("SetZoom", {2});
  // Window, origin, position and zoom all differ from their load-time values by now, so each one
  // has to be restored for the single pixel at (0,0) to come out.
  h().call("RestoreState", {});
  EXPECT_EQ(h().call("GetZoom", {}).ax, 1);
  h().call("DrawLineRel", {0, 0});  // at the restored position (0, 0)
  h().call("DrawLine", {1, 0, 1, 0});  // outside the one-point window
  EXPECT_EQ(setPixelList(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_P(StateTest, RestoreBringsBackWindowOriginPositionAndZoom) {
  open(4);
  h().call("SetClipWindow", {0, 0, 600, 300});
  h().call("SetOrigin", {2, 3});
  h().call("MoveTo", {10, 20});
  h().call("SaveState", {});
  h().call("SetClipWindow", {100, 100, 200, 200});
  h().call("SetOrigin", {50, 60});
  h().call("MoveTo", {150, 150});
  h().call("SetZoom", {3});
  // The first pass starts from the changed window, origin, position and zoom, the second from the
  // state the first one left. Clearing the screen in each pass keeps old pixels out of the list.
  for (int repeat = 0; repeat < 2; ++repeat) {
    SCOPED_TRACE(repeat);
    h().call("RestoreState", {});
    EXPECT_EQ(h().call("GetZoom", {}).ax, 1);
    paintFrameBuffer(0);
    h().call("DrawLineRel", {0, 0});
    h().call("DrawLine", {600, 300, 600, 300});  // the window's far corner
    // With the window's minimum at (0,0), a point moves by the origin (2,3) alone: the saved
    // position (10,20) shows at (12,23), and the corner (600,300) at (602,303).
    EXPECT_EQ(setPixelList(), (std::vector<std::pair<int, int>>{{12, 23}, {602, 303}}));
    // Moves the position away again, so the second pass can find (12,23) only if the restore
    // brings the position back once more.
    h().call("MoveTo", {0, 0});
  }
}

WY700_HOST_TESTS(StateTest);

}  // namespace
}  // namespace wy700::testing

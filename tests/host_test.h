// Behaviour tests talk to the driver only through the host interface and
// run once per host kind (WY700_TEST_HOSTS=native or =image picks one).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/screen.h"

namespace wy700::testing {

std::vector<std::string> testHostKinds();

// Argument words from ints, negative values as their 16-bit pattern.
std::vector<uint16_t> words(std::initializer_list<int> values);

struct OpenResult {
  host::FarPtr bufferSegment;
  host::FarPtr status;
  uint16_t segment() const;
  uint8_t statusByte() const;
  const host::Host* host = nullptr;
};

class HostTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  // A fresh simulated PC and driver.
  void restart();

  host::Host& h() { return *host_; }
  const host::Host& h() const { return *host_; }
  // OpenDisplay / AllocZoomTable with fresh out-cells (0xCC filled).
  OpenResult open(uint16_t maxZoom = 1, int slot = 0);
  // Window (0, 0)-(1279, 399) and origin (0, 0): logical points are device
  // pixels at zoom 1.
  void fullScreenWindow();
  // The usual start of a drawing test: handshake, OpenDisplay with this
  // largest zoom, full-screen window.
  void openFullScreen(uint16_t maxZoom);
  bool pixel(int x, int y) const;
  uint8_t fb(int offset) const { return host_->frameBuffer()[offset]; }
  int setPixelsIn(int x1, int y1, int x2, int y2) const;
  int setPixels() const { return setPixelsIn(0, 0, 1279, 399); }
  // Rows y1..y2, columns x1..x2 as '#' (set) and '.' (clear), one line each.
  std::string picture(int x1, int y1, int x2, int y2) const;
  std::vector<std::pair<int, int>> setPixelList() const;
  // Fills the frame buffer with `value` through the driver (FillRect/ClearRect
  // may not exist yet), i.e. straight into the simulated memory.
  void paintFrameBuffer(uint8_t value);
  // The frame buffer as it is now.
  Screen screenNow() const;
  // The frame buffer against `want`: how many bytes differ, the first six
  // of them with their row and columns.
  ::testing::AssertionResult screenIs(const Screen& want) const;
  // The current position, found by a probe: move it by (10 - x, 10 - y)
  // and draw a zero-length line; it lands on (10, 10), the only pixel set,
  // exactly when the position was (x, y). Needs zoom 1, origin 0 and a
  // window holding (10, 10); clears the screen and leaves the position as
  // it found it.
  ::testing::AssertionResult positionIs(int x, int y);

  std::unique_ptr<host::Host> host_;
};

// Snapshot of all memory; checks afterwards that only what the driver may
// write (see Host::driverWritableRanges) and the allowed cells changed.
class MemoryGuard {
 public:
  explicit MemoryGuard(const host::Host& host);
  void allow(host::FarPtr at, std::size_t bytes);
  void allowRange(uint32_t begin, uint32_t end) { extra_.push_back({begin, end}); }
  ::testing::AssertionResult onlyAllowedChanged() const;

 private:
  const host::Host& host_;
  std::vector<uint8_t> before_;
  std::vector<host::MemoryRange> ranges_;
  std::vector<host::MemoryRange> extra_;
};

std::string hostName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace wy700::testing

#define WY700_HOST_TESTS(Suite)                                                       \
  INSTANTIATE_TEST_SUITE_P(Hosts, Suite,                                              \
                           ::testing::ValuesIn(::wy700::testing::testHostKinds()), \
                           ::wy700::testing::hostName)

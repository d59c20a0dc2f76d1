/*
 * Drives a simulated PC and driver through the host interface and judges the outcome from memory.
 * Each test starts with restart(), which builds a host of the kind named by the test parameter;
 * drawing tests then need the handshake, the open call and a full-screen window, in that order,
 * before they read pixels back. The pixel helpers decode a 1280 by 400 frame buffer with one bit
 * per pixel, while MemoryGuard compares a snapshot of the whole memory with its later state.
 */
#include "tests/host_test.h"

#include <cstdlib>
#include <sstream>

namespace wy700::testing {

// The variable is split at commas, so "native,image" gives two kinds; set but empty, it counts as
// unset. The names are not checked here.
std::vector<std::string> testHostKinds() {
  if (const char* env = std::getenv("WY700_TEST_HOSTS"); env != nullptr && *env != 0) {
    std::vector<std::string> kinds;
    std::stringstream in(env);
    std::string item;
    while (std::getline(in, item, ',')) kinds.push_back(item);
    return kinds;
  }
#ifdef WY700_HAVE_IMAGE
  return {"native", "image"};
#else
  return {"native"};
#endif
}

// The kind becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
std::string hostName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

uint16_t OpenResult::segment() const { return host->read16(bufferSegment); }
uint8_t OpenResult::statusByte() const { return host->read8(status); }

void HostTest::SetUp() { restart(); }

// The old host is destroyed before the new one is made, so an OpenResult or MemoryGuard from
// before this call must not be used afterwards.
void HostTest::restart() {
  host_.reset();
  host_ = host::makeHost(GetParam());
}

OpenResult HostTest::open(uint16_t maxZoom, int slot) {
  OpenResult r;
  r.host = host_.get();
  r.bufferSegment = host_->cell(2);
  r.status = host_->cell(1);
  host_->call(slot, {r.bufferSegment.segment, r.bufferSegment.offset, maxZoom, r.status.segment,
                     r.status.offset});
  return r;
}

std::vector<uint16_t> words(std::initializer_list<int> values) {
  std::vector<uint16_t> out;
  for (int v : values) out.push_back(static_cast<uint16_t>(v));
  return out;
}

void HostTest::openFullScreen(uint16_t maxZoom) {
  host_->handshake();
  open(maxZoom);
  fullScreenWindow();
}

void HostTest::fullScreenWindow() {
  host_->call("SetClipWindow", {0, 0, 1279, 399});
  host_->call("SetOrigin", {0, 0});
}

// A row is 1280 / 8 = 160 bytes and bit 7 is the leftmost pixel: (10, 2) is byte 2 * 160 + 1 =
// 321, shifted right by 5. The range is not checked.
bool HostTest::pixel(int x, int y) const {
  return (host_->frameBuffer()[y * 160 + x / 8] >> (7 - x % 8)) & 1;
}

int HostTest::setPixelsIn(int x1, int y1, int x2, int y2) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pixel(x, y);
  return n;
}

std::string HostTest::picture(int x1, int y1, int x2, int y2) const {
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) out += pixel(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

std::vector<std::pair<int, int>> HostTest::setPixelList() const {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 1280; ++x)
      if (pixel(x, y)) out.emplace_back(x, y);
  return out;
}

void HostTest::paintFrameBuffer(uint8_t value) {
  for (uint16_t off = 0; off < 64000; ++off) host_->machine().memory.write8(0xA000, off, value);
}

Screen HostTest::screenNow() const {
  Screen s;
  const auto now = host_->frameBuffer();
  s.bytes.assign(now.begin(), now.end());
  return s;
}

::testing::AssertionResult HostTest::screenIs(const Screen& want) const {
  const auto now = host_->frameBuffer();
  std::ostringstream msg;
  // Counts every differing byte, though only the first six are described. Byte 321, for example,
  // is reported as row 2, x 8..15.
  int bad = 0;
  for (int i = 0; i < 64000; ++i)
    if (now[i] != want.bytes[i] && bad++ < 6)
      msg << "byte " << i << " (row " << i / 160 << ", x " << (i % 160) * 8 << ".." << (i % 160) * 8 + 7
          << ") is 0x" << std::hex << int(now[i]) << " want 0x" << int(want.bytes[i]) << std::dec << "\n";
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " bytes differ:\n" << msg.str();
}

::testing::AssertionResult HostTest::positionIs(int x, int y) {
  paintFrameBuffer(0);
  // Negative distances travel as 16-bit patterns: from x = 100 the move is -90, passed as 0xFFA6.
  h().call("MoveRel", {static_cast<uint16_t>(10 - x), static_cast<uint16_t>(10 - y)});
  h().call("DrawLineRel", {0, 0});
  const bool hit = setPixels() == 1 && pixel(10, 10);
  paintFrameBuffer(0);
  h().call("MoveRel", {static_cast<uint16_t>(x - 10), static_cast<uint16_t>(y - 10)});
  if (hit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the current position is not (" << x << ", " << y << ")";
}

MemoryGuard::MemoryGuard(const host::Host& host)
    : host_(host),
      before_(host.machine().memory.data(), host.machine().memory.data() + host.machine().memory.size()),
      ranges_(host.driverWritableRanges()) {}

void MemoryGuard::allow(host::FarPtr at, std::size_t bytes) {
  // One range per byte, because the offset wraps from FFFF to 0 within the segment and the cells
  // need not be contiguous in linear memory.
  for (std::size_t i = 0; i < bytes; ++i) {
    const uint32_t a = pc::linear(at.segment, static_cast<uint16_t>(at.offset + i));
    extra_.push_back({a, a + 1});
  }
}

::testing::AssertionResult MemoryGuard::onlyAllowedChanged() const {
  // The driver's ranges from both before and after the calls are allowed, which covers blocks
  // released or allocated in between.
  std::vector<host::MemoryRange> allowed = ranges_;
  for (const auto& r : host_.driverWritableRanges()) allowed.push_back(r);
  allowed.insert(allowed.end(), extra_.begin(), extra_.end());
  const uint8_t* now = host_.machine().memory.data();
  int reported = 0;
  std::ostringstream msg;
  for (uint32_t a = 0; a < before_.size(); ++a) {
    if (before_[a] == now[a]) continue;
    bool ok = false;
    for (const auto& r : allowed)
      if (r.contains(a)) {
        ok = true;
        break;
      }
    // The address is printed as segment and offset, so linear 0xA0064 reads a006:4.
    if (!ok && reported++ < 8)
      msg << std::hex << "byte " << (a >> 4) << ":" << (a & 15) << " (linear 0x" << a << ") changed "
          << int(before_[a]) << " -> " << int(now[a]) << "\n";
  }
  if (reported == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << reported << " bytes changed outside the driver's memory:\n"
                                       << msg.str();
}

}  // namespace wy700::testing

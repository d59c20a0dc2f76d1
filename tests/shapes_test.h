// Shared set-up of the shape tests (grid and dots, ovals, traces, bus lines,
// thick arcs): an open
// display with the whole screen as the window at zoom 1, the shape calls
// and screen snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/host_test.h"

namespace wy700::testing {

class ShapesTest : public HostTest {
 protected:
  // `maxZoom` is what the display is opened with.
  explicit ShapesTest(int maxZoom = 8) : maxZoom_(maxZoom) {}
  void SetUp() override {
    HostTest::SetUp();
    openFullScreen(maxZoom_);
  }

  void window(int x1, int y1, int x2, int y2) { h().call("SetClipWindow", {u(x1), u(y1), u(x2), u(y2)}); }
  void origin(int x, int y) { h().call("SetOrigin", {u(x), u(y)}); }
  void zoom(int z) { h().call("SetZoom", {u(z)}); }
  void xorMode() { h().call("SetXorMode", {}); }
  void orMode() { h().call("SetOrMode", {}); }
  void moveTo(int x, int y) { h().call("MoveTo", {u(x), u(y)}); }
  void line(int x1, int y1, int x2, int y2) { h().call("DrawLine", {u(x1), u(y1), u(x2), u(y2)}); }

  void grid(int spacing) { h().call("DrawGrid", {u(spacing)}); }
  void gridOffset(int spacing, int ox, int oy) { h().call("DrawGridOffset", {u(spacing), u(ox), u(oy)}); }
  void dots(int count, const std::vector<std::pair<int, int>>& points) {
    std::vector<uint8_t> bytes;
    for (auto [x, y] : points)
      for (int v : {x, y}) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
    const host::FarPtr at = h().place(bytes);
    h().call("DrawDots", {u(count), at.segment, at.offset});
  }
  void oval(int x, int y, int rx, int ry, int fill) { h().call("DrawOval", {u(x), u(y), u(rx), u(ry), u(fill)}); }
  void ovalRel(int dx, int dy, int rx, int ry, int fill) {
    h().call("DrawOvalRel", {u(dx), u(dy), u(rx), u(ry), u(fill)});
  }
  void trace(int x1, int y1, int x2, int y2, int width, int style) {
    h().call("DrawTrace", {u(x1), u(y1), u(x2), u(y2), u(width), u(style)});
  }
  void traceRel(int dx, int dy, int width, int style) { h().call("DrawTraceRel", {u(dx), u(dy), u(width), u(style)}); }

  void clearScreen() { paintFrameBuffer(0); }
  std::vector<uint8_t> screen() const {
    const auto fb = host_->frameBuffer();
    return {fb.begin(), fb.end()};
  }
  // The screen with every pixel outside x1..x2, y1..y2 cleared.
  std::vector<uint8_t> masked(int x1, int y1, int x2, int y2) const {
    std::vector<uint8_t> s = screen();
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 1280; ++x)
        if (x < x1 || x > x2 || y < y1 || y > y2) s[y * 160 + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    return s;
  }

  static uint16_t u(int v) { return static_cast<uint16_t>(v); }

 private:
  int maxZoom_;
};

}  // namespace wy700::testing

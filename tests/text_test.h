// Shared set-up of the text tests: an open display with a full-screen
// window at zoom 1, the text calls with host strings, a probe for the
// current position, and a reference drawing of stroke programs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/host_test.h"
#include "tests/line_reference.h"

namespace wy700::testing {

using PixelSet = std::set<Pixel>;

inline uint16_t w16(int v) { return static_cast<uint16_t>(v); }

// A step list as the stroke font is written: "d x,y; m x,y; ...".
struct Step {
  bool down;
  int x, y;
};
inline std::vector<Step> parseSteps(std::string_view text) {
  std::vector<Step> out;
  std::stringstream in{std::string(text)};
  std::string item;
  while (std::getline(in, item, ';')) {
    std::stringstream s(item);
    char pen = 0, comma = 0;
    Step st{};
    s >> pen >> st.x >> comma >> st.y;
    st.down = pen == 'd';
    out.push_back(st);
  }
  return out;
}

// The pixels a step list draws from (x, y) at `scale` with the whole screen
// as window at zoom 1 (every line lies on the screen), and where it ends.
struct Strokes {
  PixelSet pixels;
  int endX = 0, endY = 0;
};
inline Strokes drawSteps(std::string_view steps, int x, int y, int scale) {
  Strokes out;
  for (const Step& s : parseSteps(steps)) {
    const int nx = x + s.x * scale, ny = y + s.y * scale;
    if (s.down)
      for (const Pixel& p : lineWalk(x, y, nx, ny)) out.pixels.insert(p);
    x = nx;
    y = ny;
  }
  out.endX = x;
  out.endY = y;
  return out;
}

class TextTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    openFullScreen(4);
  }

  host::FarPtr counted(std::string_view bytes) { return h().countedString(bytes); }

  void bitmapText(std::string_view s, int x, int y) {
    const auto p = counted(s);
    h().call("BitmapText", {p.segment, p.offset, w16(x), w16(y)});
  }
  void bitmapTextRel(std::string_view s, int dx, int dy) {
    const auto p = counted(s);
    h().call("BitmapTextRel", {p.segment, p.offset, w16(dx), w16(dy)});
  }
  // `bytes` are placed as given (add the NUL yourself where wanted).
  void bitmapTextC(int maxLen, std::string_view bytes, int x, int y) {
    const auto p = h().place(asBytes(bytes));
    h().call("BitmapTextC", {w16(maxLen), p.segment, p.offset, w16(x), w16(y)});
  }
  void bitmapTextCRel(int maxLen, std::string_view bytes, int dx, int dy) {
    const auto p = h().place(asBytes(bytes));
    h().call("BitmapTextCRel", {w16(maxLen), p.segment, p.offset, w16(dx), w16(dy)});
  }
  void strokeText(std::string_view s, int x, int y, int size) {
    const auto p = counted(s);
    h().call("StrokeText", {p.segment, p.offset, w16(x), w16(y), w16(size)});
  }
  void strokeTextRel(std::string_view s, int dx, int dy, int size) {
    const auto p = counted(s);
    h().call("StrokeTextRel", {p.segment, p.offset, w16(dx), w16(dy), w16(size)});
  }
  void strokeTextC(int maxLen, std::string_view bytes, int x, int y, int size) {
    const auto p = h().place(asBytes(bytes));
    h().call("StrokeTextC", {w16(maxLen), p.segment, p.offset, w16(x), w16(y), w16(size)});
  }
  void strokeTextCRel(int maxLen, std::string_view bytes, int dx, int dy, int size) {
    const auto p = h().place(asBytes(bytes));
    h().call("StrokeTextCRel", {w16(maxLen), p.segment, p.offset, w16(dx), w16(dy), w16(size)});
  }
  // The marker string: count 0, then 0xFF.
  host::FarPtr markerString() { return h().place(asBytes(std::string_view("\0\xFF", 2))); }
  void markerViaStrokeText(int x = 0, int y = 0, int size = 2) {
    const auto p = markerString();
    h().call("StrokeText", {p.segment, p.offset, w16(x), w16(y), w16(size)});
  }

  void window(int x1, int y1, int x2, int y2) {
    h().call("SetClipWindow", {w16(x1), w16(y1), w16(x2), w16(y2)});
  }
  void origin(int x, int y) { h().call("SetOrigin", {w16(x), w16(y)}); }
  void zoom(int z) { h().call("SetZoom", {w16(z)}); }
  void moveTo(int x, int y) { h().call("MoveTo", {w16(x), w16(y)}); }
  void moveRel(int dx, int dy) { h().call("MoveRel", {w16(dx), w16(dy)}); }
  void lineRel(int dx, int dy) { h().call("DrawLineRel", {w16(dx), w16(dy)}); }
  void clearScreen() { paintFrameBuffer(0); }

  std::vector<uint8_t> screen() const { return {h_().frameBuffer().begin(), h_().frameBuffer().end()}; }
  PixelSet drawn() const {
    PixelSet out;
    const auto bytes = h_().frameBuffer();
    for (int i = 0; i < 64000; ++i)
      if (bytes[i] != 0)
        for (int b = 0; b < 8; ++b)
          if (bytes[i] & (0x80 >> b)) out.insert({(i % 160) * 8 + b, i / 160});
    return out;
  }
  // The cell whose bottom-left pixel is (x, y): rows y - 7 .. y, 8 columns.
  std::string cell(int x, int y) const { return picture(x, y - 7, x + 7, y); }
  // The eight glyph bytes of a byte-aligned cell, bottom row first.
  std::vector<uint8_t> cellBytes(int x, int y) const {
    std::vector<uint8_t> out;
    for (int r = 0; r < 8; ++r) out.push_back(fb((y - r) * 160 + x / 8));
    return out;
  }

  static std::vector<uint8_t> asBytes(std::string_view s) { return {s.begin(), s.end()}; }
  const host::Host& h_() const { return *host_; }
};

inline std::string describe(const PixelSet& s) {
  std::ostringstream out;
  int n = 0;
  for (const Pixel& p : s) {
    if (n++ == 12) {
      out << " ...";
      break;
    }
    out << " (" << p.first << "," << p.second << ")";
  }
  return out.str();
}

inline ::testing::AssertionResult samePixels(const PixelSet& got, const PixelSet& want) {
  if (got == want) return ::testing::AssertionSuccess();
  PixelSet extra, missing;
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::inserter(extra, extra.end()));
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                      std::inserter(missing, missing.end()));
  return ::testing::AssertionFailure() << extra.size() << " extra:" << describe(extra) << "\n"
                                       << missing.size() << " missing:" << describe(missing);
}

}  // namespace wy700::testing

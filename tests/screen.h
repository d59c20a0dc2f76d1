// A whole frame buffer as a test builds it (64,000 bytes, 160 a row, bit 7
// the leftmost pixel), to compare with what the driver drew.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace wy700::testing {

using Pixel = std::pair<int, int>;

struct Screen {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(64000, 0);
  void set(int x, int y) { bytes[y * 160 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  void toggle(int x, int y) { bytes[y * 160 + x / 8] ^= static_cast<uint8_t>(0x80 >> (x % 8)); }
  void clear(int x, int y) { bytes[y * 160 + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8))); }
  void set(const std::vector<Pixel>& pixels) {
    for (const Pixel& p : pixels) set(p.first, p.second);
  }
};

}  // namespace wy700::testing

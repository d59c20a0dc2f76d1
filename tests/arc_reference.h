// Expected rows of a thick arc, computed the long way: every point of both
// end edges and both circles, with no row or column limits, into a map of
// per-row extremes. Values must stay in the range where the 16-bit rules
// hold (outer radius and end distances below 32767).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

namespace wy700::testing {

struct ArcArgs {
  int xc, yc, xs, ys, xe, ye, r, width;
};

// Newton rounds with 16-bit quotients and sums, at most 14.
inline int arcRootReference(uint32_t s) {
  uint32_t g = s < 64 ? 2 : s < 1024 ? 8 : s < 16384 ? 32 : s < 65536 ? 128 : 32768;
  uint32_t next = g;
  for (int round = 0; round < 14; ++round) {
    next = static_cast<uint16_t>(static_cast<uint16_t>(s / g) + g + 1) >> 1;
    if (next == 0 || next >= 0x8000) next = 1;
    if (next == g) break;
    g = next;
  }
  return static_cast<int>(next);
}

inline int scaleRoundReference(int v, int m, int n) {
  const int t = static_cast<int>(((2LL * std::abs(v) * m) / n + 1) >> 1);
  return v < 0 ? -t : t;
}

// Logical row -> (least x, greatest x). Empty when nothing is drawn.
using ArcRows = std::map<int, std::pair<int, int>>;

inline ArcRows arcRows(const ArcArgs& c) {
  ArcRows rows;
  const int w = c.width | 1;
  if (c.r <= 0) return rows;
  const int outer = c.r + w - 1;
  if (outer <= 0) return rows;
  const int a = c.xs - c.xc, b = c.ys - c.yc, p = c.xe - c.xc, q = c.ye - c.yc;
  bool left;
  if (a > 0) {
    if (p < 0) return rows;
    left = false;
  } else if (a < 0) {
    if (p > 0) return rows;
    left = true;
  } else {
    left = p != 0 ? p < 0 : b > q;
  }
  const int l1 = arcRootReference(static_cast<uint32_t>(a * a) + static_cast<uint32_t>(b * b));
  const int l2 = arcRootReference(static_cast<uint32_t>(p * p) + static_cast<uint32_t>(q * q));
  auto arcX = [&](int rho, int y) {
    const int x = arcRootReference(static_cast<uint32_t>(rho * rho - y * y));
    return left ? -x : x;
  };
  auto record = [&](int x, int y) {
    auto [it, fresh] = rows.try_emplace(c.yc + y, c.xc + x, c.xc + x);
    it->second.first = std::min(it->second.first, c.xc + x);
    it->second.second = std::max(it->second.second, c.xc + x);
  };
  auto edge = [&](int x1, int y1, int x2, int y2) {
    if (std::abs(x2 - x1) > std::abs(y2 - y1)) {
      if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
      const int d = x2 - x1;
      for (int x = x1; x <= x2; ++x) record(x, y1 + ((x - x1) * (y2 - y1) + (d >> 1)) / d);
    } else {
      if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
      const int d = y2 - y1 == 0 ? 1 : y2 - y1;
      for (int y = y1; y <= y2; ++y) record(x1 + ((y - y1) * (x2 - x1) + (d >> 1)) / d, y);
    }
  };
  auto circle = [&](int rho, int y1, int y2) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) record(arcX(rho, y), y);
  };
  const int yIS = scaleRoundReference(b, c.r, l1), yIE = scaleRoundReference(q, c.r, l2);
  const int yOS = scaleRoundReference(b, outer, l1), yOE = scaleRoundReference(q, outer, l2);
  edge(arcX(c.r, yIS), yIS, arcX(outer, yOS), yOS);
  edge(arcX(c.r, yIE), yIE, arcX(outer, yOE), yOE);
  circle(c.r, yIS, yIE);
  circle(outer, yOS, yOE);
  return rows;
}

}  // namespace wy700::testing

// Expected pixels of device lines, from the closed form of the Bresenham
// walk: x-major lines put column xa + k in row ya + sy * floor((2hk + w - 1) / 2w)
// (exact halves toward the start row), y-major lines the same with the axes
// exchanged. Used to check whole frame buffers against the writers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/screen.h"

namespace wy700::testing {

// The walk of a line in the order the dashed writer visits it: x-major
// (from the smaller x) when w >= h, else y-major (from the smaller y).
inline std::vector<Pixel> lineWalk(int x1, int y1, int x2, int y2) {
  const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
  std::vector<Pixel> out;
  if (w >= h) {
    if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
    const int sy = y2 >= y1 ? 1 : -1;
    for (int k = 0; k <= w; ++k)
      out.emplace_back(x1 + k, w == 0 ? y1 : y1 + sy * ((2 * h * k + w - 1) / (2 * w)));
  } else {
    if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    const int sx = x2 >= x1 ? 1 : -1;
    for (int k = 0; k <= h; ++k) out.emplace_back(x1 + sx * ((2 * w * k + h - 1) / (2 * h)), y1 + k);
  }
  return out;
}

inline std::vector<Pixel> dashedWalk(int x1, int y1, int x2, int y2) {
  std::vector<Pixel> out;
  const std::vector<Pixel> walk = lineWalk(x1, y1, x2, y2);
  for (std::size_t k = 0; k < walk.size(); ++k)
    if (k % 4 < 2) out.push_back(walk[k]);
  return out;
}

}  // namespace wy700::testing

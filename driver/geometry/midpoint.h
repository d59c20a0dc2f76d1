// The midpoint circle over one eighth, with a closed form for any column
// so that a walk can start where the circle meets the clip window (the
// walks themselves are the platform's arc loops and the filled circles').
//
// Columns u run from 0 to lastColumn; row v starts at r and drops by one
// after a column whose decision value D is >= 0 (ties included), where
// D = (u + 1)^2 + v^2 - v - r^2. The row of column u is therefore the
// greatest v with u^2 + v^2 - v < r^2, which rowOf computes directly.
// Walking only the columns whose points can lie in the window makes the
// cost of a circle depend on the window, not on its radius.
#pragma once

#include <stdint.h>

#include "geometry/isqrt.h"

namespace wy700::midpoint {

// Inclusive range of columns or of absolute offsets; empty when lo > hi.
struct Range {
  int32_t lo;
  int32_t hi;
  bool empty() const { return lo > hi; }
};

inline Range intersect(Range a, Range b) {
  return {a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi};
}

// The absolute values |p| of the offsets p in lo..hi.
inline Range absolute(int32_t lo, int32_t hi) {
  if (lo > hi) return {1, 0};
  if (lo > 0) return {lo, hi};
  if (hi < 0) return {-hi, -lo};
  return {0, -lo > hi ? -lo : hi};
}

struct Circle {
  int32_t r;
  uint32_t r2;
  int32_t lastColumn;  // the last column plotted: greatest u with u <= rowOf(u)

  // Radius 1..65535.
  explicit Circle(uint16_t radius) : r(radius), r2(static_cast<uint32_t>(radius) * radius) {
    // t = floor(sqrt(r^2 div 2)) lies on or below the diagonal and t + 2
    // does not: the last column is t + 1 or t.
    int32_t u = static_cast<int32_t>(floorSqrt(r2 >> 1)) + 1;
    while (u > 0 && !onOrBelowDiagonal(u)) --u;
    lastColumn = u;
  }

  // u <= rowOf(u): 2u^2 - u < r^2, without overflowing 32 bits.
  bool onOrBelowDiagonal(int32_t u) const {
    const uint32_t a = static_cast<uint32_t>(u) * static_cast<uint32_t>(u);
    return a < r2 && a - static_cast<uint32_t>(u) < r2 - a;
  }

  // The row of column u (0 <= u <= lastColumn).
  int32_t rowOf(int32_t u) const {
    if (u == 0) return r;  // no square root for the first column
    const uint32_t n = r2 - static_cast<uint32_t>(u) * static_cast<uint32_t>(u);
    const uint32_t t = floorSqrt(n);
    return static_cast<int32_t>(n - t * t > t ? t + 1 : t);
  }

  // The columns whose row lies in `rows` (absolute offsets >= 0).
  __attribute__((noinline)) Range columnsWithRowIn(Range rows) const {
    if (rows.hi > r) rows.hi = r;
    if (rows.lo < 0) rows.lo = 0;
    if (rows.empty()) return rows;
    if (rows.lo == 0 && rows.hi == r) return {0, lastColumn};  // every row: every column
    const uint32_t lo = static_cast<uint32_t>(rows.lo), hi = static_cast<uint32_t>(rows.hi);
    // row >= lo  <=>  u^2 < r^2 - lo (lo - 1), which is r^2 for lo = 0 and
    // positive for every lo <= r
    Range u = {0, static_cast<int32_t>(floorSqrt(r2 - lo * (lo - 1) - 1))};
    if (u.hi > lastColumn) u.hi = lastColumn;
    // row <= hi  <=>  u^2 >= r^2 - hi (hi + 1)
    const uint32_t above = hi * (hi + 1);
    if (above < r2) u.lo = static_cast<int32_t>(floorSqrt(r2 - above - 1) + 1);
    return u;
  }
};

}  // namespace wy700::midpoint

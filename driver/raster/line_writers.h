// Device-coordinate solid and dashed line writers.
//
// Both take device pixels, draw both ends and combine each pixel through
// an Ink (OR or XOR), so no pixel tests the raster mode. Every walk finds
// its first byte through RowTable once and then steps the byte offset: 160
// per row, one byte when the mask passes a byte edge. The solid line's
// and dashed walks are the platform's (platform::fbWalk), its tightest
// loops.
//
// A line whose two ends lie on the device lies on it entirely, so the one
// check of the ends at entry keeps every write inside the frame buffer; a
// line with an end off the device is not drawn.
#pragma once

#include <stdint.h>

#include "raster/pixel.h"

namespace wy700 {

namespace line_walk {

// The per-pixel steps must stay in registers inside the walk loops; the
// size-optimised real-mode build would otherwise make them calls.
#define WY700_STEP inline __attribute__((always_inline))

constexpr uint16_t ROW_UP = static_cast<uint16_t>(0 - ROW_BYTES);

WY700_STEP uint16_t absDiff(int16_t a, int16_t b) {
  return a < b ? static_cast<uint16_t>(b - a) : static_cast<uint16_t>(a - b);
}

WY700_STEP void swapEnds(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  const int16_t x = x1, y = y1;
  x1 = x2;
  y1 = y2;
  x2 = x;
  y2 = y;
}

WY700_STEP bool lineOnDevice(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return onScreen(x1, y1) && onScreen(x2, y2);
}

// Pixels x1..x2 (x1 <= x2) of row y: a masked byte at each end, whole
// bytes between. The last byte is written even when its mask is full.
template <class Ink>
void horizontalRun(int16_t x1, int16_t x2, int16_t y) {
  const PixelLocation at = PixelAddress(x1, y);
  uint16_t offset = at.offset;
  const uint8_t b = at.index;
  const uint16_t span = static_cast<uint16_t>(x2 - x1);
  uint16_t n = span;  // pixels after the first whole-byte run's first pixel
  if (b != 0) {
    if (span + b <= 7) {
      Ink::apply(offset, static_cast<uint8_t>(LeftMask[b] & RightMask[span + b]));
      return;
    }
    Ink::apply(offset, LeftMask[b]);
    ++offset;
    n = static_cast<uint16_t>(span + b - 8);
  }
  const uint16_t whole = static_cast<uint16_t>(n >> 3);
  if (whole != 0) Ink::fill(offset, whole);
  Ink::apply(static_cast<uint16_t>(offset + whole), RightMask[n & 7]);
}

// The platform's walk from pixel (x, y), `pixels` pixels long.
WY700_STEP platform::FbWalk walkFrom(int16_t x, int16_t y, uint16_t pixels, uint16_t rowStep) {
  const PixelLocation p = PixelAddress(x, y);
  return {p.offset, BitMask[p.index], pixels, rowStep, 0, 0, 0, 0};
}

// Pixels (x, y1) .. (x, y2), y1 <= y2.
template <class Ink>
void verticalRun(int16_t x, int16_t y1, int16_t y2) {
  platform::fbWalk<Ink::op>(platform::FbWalkKind::Column,
                            walkFrom(x, y1, static_cast<uint16_t>(y2 - y1 + 1), ROW_BYTES));
}

// 45 degrees: one row down per pixel from the end with the smaller y.
template <class Ink>
void diagonalRun(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (y2 < y1) swapEnds(x1, y1, x2, y2);
  platform::fbWalk<Ink::op>(
      x2 > x1 ? platform::FbWalkKind::DiagonalRight : platform::FbWalkKind::DiagonalLeft,
      walkFrom(x1, y1, static_cast<uint16_t>(y2 - y1 + 1), ROW_BYTES));
}

// The Bresenham walk as one walk of the platform, x-major or y-major as
// the caller says: from the end with the smaller x (x-major) or y
// (y-major), the error term taken one straight step back so that each
// step's own addition decides the minor step; the minor axis steps only
// when the error term is positive, so exact halves stay toward the start.
struct PlannedWalk {
  platform::FbWalkKind kind;
  platform::FbWalk walk;
};

inline PlannedWalk planSlopedWalk(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool xMajor) {
  using platform::FbWalkKind;
  const uint16_t w = absDiff(x1, x2), h = absDiff(y1, y2);
  PlannedWalk p;
  if (xMajor) {
    if (x2 < x1) swapEnds(x1, y1, x2, y2);
    p.walk = walkFrom(x1, y1, static_cast<uint16_t>(w + 1), y2 >= y1 ? ROW_BYTES : ROW_UP);
    p.walk.error = static_cast<int16_t>(-static_cast<int16_t>(w));
    p.walk.straight = static_cast<int16_t>(2 * h);
    p.walk.diagonal = static_cast<int16_t>(2 * w);
    p.kind = FbWalkKind::XMajor;
  } else {
    if (y2 < y1) swapEnds(x1, y1, x2, y2);
    p.walk = walkFrom(x1, y1, static_cast<uint16_t>(h + 1), ROW_BYTES);
    p.walk.error = static_cast<int16_t>(-static_cast<int16_t>(h));
    p.walk.straight = static_cast<int16_t>(2 * w);
    p.walk.diagonal = static_cast<int16_t>(2 * h);
    p.kind = x2 >= x1 ? FbWalkKind::YMajorRight : FbWalkKind::YMajorLeft;
  }
  return p;
}

// A solid sloped line (w != h, neither 0).
template <class Ink>
void slopedRun(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const PlannedWalk p = planSlopedWalk(x1, y1, x2, y2, absDiff(x1, x2) > absDiff(y1, y2));
  platform::fbWalk<Ink::op>(p.kind, p.walk);
}

// Two pixels on, two off, counted from the start of the walk: the
// pattern of the platform's dashed walks.
constexpr uint8_t DASH_BITS = 0xCC;

}  // namespace line_walk

#undef WY700_STEP

// Solid line, both ends included. Horizontal and vertical lines are taken
// in either order (the callers order them; a reversed one is drawn the same).
template <class Ink>
void putLineWith(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  using namespace line_walk;
  if (!lineOnDevice(x1, y1, x2, y2)) return;
  SelectFrameBuffer();
  if (y1 == y2) {
    if (x1 <= x2)
      horizontalRun<Ink>(x1, x2, y1);
    else
      horizontalRun<Ink>(x2, x1, y1);
    return;
  }
  if (x1 == x2) {
    if (y1 <= y2)
      verticalRun<Ink>(x1, y1, y2);
    else
      verticalRun<Ink>(x1, y2, y1);
    return;
  }
  if (absDiff(x1, x2) == absDiff(y1, y2))
    diagonalRun<Ink>(x1, y1, x2, y2);
  else
    slopedRun<Ink>(x1, y1, x2, y2);
}

// Dashed line: the pattern restarts at the walk's start on every call; the
// walk is x-major when w >= h, y-major otherwise, for every slope.
template <class Ink>
void putDashedLineWith(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  using namespace line_walk;
  if (!lineOnDevice(x1, y1, x2, y2)) return;
  SelectFrameBuffer();
  using platform::FbWalkKind;
  PlannedWalk p = planSlopedWalk(x1, y1, x2, y2, absDiff(x1, x2) >= absDiff(y1, y2));
  p.walk.pattern = DASH_BITS;
  p.kind = p.kind == FbWalkKind::XMajor        ? FbWalkKind::DashedXMajor
           : p.kind == FbWalkKind::YMajorRight ? FbWalkKind::DashedYMajorRight
                                               : FbWalkKind::DashedYMajorLeft;
  platform::fbWalk<Ink::op>(p.kind, p.walk);
}

}  // namespace wy700

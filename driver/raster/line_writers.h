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
    const uint16_t end = static_cast<uint16_t>(span + b);  // the last pixel's bit from the first byte's start
    if (end <= 7) {
      Ink::apply(offset, static_cast<uint8_t>(LeftMask[b] & RightMask[end]));
      return;
    }
    Ink::apply(offset, LeftMask[b]);
    ++offset;
    n = static_cast<uint16_t>(end - 8);
  }
  const uint16_t whole = static_cast<uint16_t>(n >> 3);
  if (whole != 0) Ink::fill(offset, whole);
  Ink::apply(static_cast<uint16_t>(offset + whole), RightMask[n & 7]);
}

// The platform's walk from pixel (x, y), `pixels` pixels long. The
// pattern is left for the dashed walks to set: no solid walk reads it.
WY700_STEP platform::FbWalk walkFrom(int16_t x, int16_t y, uint16_t pixels, uint16_t rowStep) {
  const PixelLocation p = PixelAddress(x, y);
  platform::FbWalk walk;
  walk.offset = p.offset;
  walk.mask = BitMask[p.index];
  walk.pixels = pixels;
  walk.rowStep = rowStep;
  walk.error = walk.straight = walk.diagonal = 0;
  return walk;
}

// Pixels (x, y1) .. (x, y2), y1 <= y2.
template <class Ink>
void verticalRun(int16_t x, int16_t y1, int16_t y2) {
  platform::fbWalk<Ink::op>(platform::FbWalkKind::Column,
                            walkFrom(x, y1, static_cast<uint16_t>(y2 - y1 + 1), ROW_BYTES));
}

// The Bresenham walk from (x, y), `major` steps along its major axis:
// from the end with the smaller x (x-major) or y (y-major), the error term
// taken one straight step back so that each step's own addition decides
// the minor step; the minor axis steps only when the error term is
// positive, so exact halves stay toward the start.
WY700_STEP platform::FbWalk bresenhamWalk(int16_t x, int16_t y, uint16_t major, uint16_t minor, uint16_t rowStep) {
  platform::FbWalk walk = walkFrom(x, y, static_cast<uint16_t>(major + 1), rowStep);
  walk.error = static_cast<int16_t>(0 - major);
  walk.straight = static_cast<int16_t>(2 * minor);
  walk.diagonal = static_cast<int16_t>(2 * major);
  return walk;
}

// Two pixels on, two off, counted from the start of the walk: the
// pattern of the platform's dashed walks.
constexpr uint8_t DASH_BITS = 0xCC;

}  // namespace line_walk

#undef WY700_STEP

// The walk of a line that is not horizontal, both ends on the device: put
// in ascending y first; an x-major line going left then starts from its
// other end and walks up. A solid line is x-major when w > h and has
// column and diagonal walks of its own; a dashed one is x-major when
// w >= h, y-major otherwise, for every slope.
static_assert(static_cast<uint8_t>(platform::FbWalkKind::DiagonalLeft) ==
                  static_cast<uint8_t>(platform::FbWalkKind::DiagonalRight) + 1 &&
              static_cast<uint8_t>(platform::FbWalkKind::YMajorLeft) ==
                  static_cast<uint8_t>(platform::FbWalkKind::YMajorRight) + 1 &&
              static_cast<uint8_t>(platform::FbWalkKind::DashedYMajorLeft) ==
                  static_cast<uint8_t>(platform::FbWalkKind::DashedYMajorRight) + 1);

template <bool Dashed>
__attribute__((always_inline)) inline platform::FbWalkKind planWalk(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                                                  platform::FbWalk& walk) {
  using namespace line_walk;
  using platform::FbWalkKind;
  if (y2 < y1) swapEnds(x1, y1, x2, y2);
  const uint16_t h = static_cast<uint16_t>(y2 - y1);
  const bool right = x2 >= x1;
  const uint16_t w = right ? static_cast<uint16_t>(x2 - x1) : static_cast<uint16_t>(x1 - x2);
  FbWalkKind kind;
  uint16_t major = h, minor = w, rowStep = ROW_BYTES;
  if (Dashed ? w >= h : w > h) {
    kind = Dashed ? FbWalkKind::DashedXMajor : FbWalkKind::XMajor;
    major = w;
    minor = h;
    if (!right) {  // from the smaller x, up
      x1 = x2;
      y1 = y2;
      rowStep = ROW_UP;
    }
  } else if (!Dashed && w == 0) {
    kind = FbWalkKind::Column;
  } else {
    // Each leftward kind follows its rightward one.
    const FbWalkKind rightward = Dashed ? FbWalkKind::DashedYMajorRight
                                 : w == h ? FbWalkKind::DiagonalRight
                                          : FbWalkKind::YMajorRight;
    kind = static_cast<FbWalkKind>(static_cast<uint8_t>(rightward) + (right ? 0 : 1));
  }
  walk = bresenhamWalk(x1, y1, major, minor, rowStep);
  return kind;
}

// A solid line that is not horizontal, both ends on the device.
template <class Ink>
__attribute__((always_inline)) inline void slopedRun(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::FbWalk walk;
  const platform::FbWalkKind kind = planWalk<false>(x1, y1, x2, y2, walk);
  platform::fbWalk<Ink::op>(kind, walk);
}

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
  slopedRun<Ink>(x1, y1, x2, y2);
}

// The dashed walk, the same for both inks.
inline platform::FbWalkKind planDashedWalk(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                                                   platform::FbWalk& walk) {
  const platform::FbWalkKind kind = planWalk<true>(x1, y1, x2, y2, walk);
  walk.pattern = line_walk::DASH_BITS;
  return kind;
}

// Dashed line: the pattern restarts at the walk's start on every call.
template <class Ink>
void putDashedLineWith(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!line_walk::lineOnDevice(x1, y1, x2, y2)) return;
  SelectFrameBuffer();
  platform::FbWalk walk;
  const platform::FbWalkKind kind = planDashedWalk(x1, y1, x2, y2, walk);
  platform::fbWalk<Ink::op>(kind, walk);
}

}  // namespace wy700

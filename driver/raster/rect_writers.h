// Device-coordinate rectangle writers.
//
// One algorithm, three inks: each row is a masked first byte, whole bytes
// and a masked last byte; rows that span the whole screen width are one
// block. The rectangle is cut to the device at entry, so nothing outside
// the frame buffer is ever written whatever the caller passes.
#pragma once

#include <stdint.h>

#include "raster/ink.h"
#include "raster/line_writers.h"
#include "raster/pixel.h"

namespace wy700 {

namespace rect_detail {

struct DeviceRect {
  int16_t x1, y1, x2, y2;
};

// Cuts r to the device; false when nothing of it is left (or it is inverted).
__attribute__((noinline)) inline bool cutToDevice(DeviceRect& r) {
  if (r.x1 > r.x2 || r.y1 > r.y2) return false;
  if (r.x2 < 0 || r.x1 > MAX_X || r.y2 < 0 || r.y1 > MAX_Y) return false;
  if (r.x1 < 0) r.x1 = 0;
  if (r.y1 < 0) r.y1 = 0;
  if (r.x2 > MAX_X) r.x2 = MAX_X;
  if (r.y2 > MAX_Y) r.y2 = MAX_Y;
  return true;
}

// The common case, an ordered rectangle on the device, without a call.
inline __attribute__((always_inline)) bool clampToDevice(DeviceRect& r) {
  if (static_cast<uint16_t>(r.x1) <= static_cast<uint16_t>(r.x2) && static_cast<uint16_t>(r.x2) <= MAX_X &&
      static_cast<uint16_t>(r.y1) <= static_cast<uint16_t>(r.y2) && static_cast<uint16_t>(r.y2) <= MAX_Y)
    return true;
  return cutToDevice(r);
}

// The masks of one row of pixels x1..x2, the same for every row: the byte
// of x1 masked from x1 on (all of it when x1 starts the byte), the whole
// bytes after it, the byte of x2 masked up to x2. A row inside one byte is
// that byte alone (`last` = 0).
struct RowPlan {
  uint8_t first;
  uint16_t whole;
  uint8_t last;
};

__attribute__((noinline)) inline RowPlan planRow(int16_t x1, int16_t x2) {
  const uint16_t firstByte = static_cast<uint16_t>(x1) >> 3, lastByte = static_cast<uint16_t>(x2) >> 3;
  const uint8_t left = LeftMask[x1 & 7], right = RightMask[x2 & 7];
  if (firstByte == lastByte) return {static_cast<uint8_t>(left & right), 0, 0};
  return {left, static_cast<uint16_t>(lastByte - firstByte - 1), right};
}

// Every row has the same masks, so the rows are one call of the platform's
// row spans (whole rows: one contiguous block). Each pixel is written once.
template <class Ink>
void writeRows(const DeviceRect& r) {
  const uint16_t offset = PixelAddress(r.x1, r.y1).offset;
  const uint16_t rows = static_cast<uint16_t>(r.y2 - r.y1 + 1);
  if (r.x1 == 0 && r.x2 == MAX_X) {
    Ink::fill(offset, static_cast<uint16_t>(rows * ROW_BYTES));
    return;
  }
  const RowPlan p = planRow(r.x1, r.x2);
  platform::fbRowSpans<Ink::op>(offset, rows, ROW_BYTES, p.first, p.whole, p.last);
}

// One column, for the writers that do not go through PutLine.
template <class Ink>
void writeColumn(const DeviceRect& r) {
  line_walk::verticalRun<Ink>(r.x1, r.y1, r.y2);
}

}  // namespace rect_detail

// FillRectWriter in the raster mode of Ink; a one-column rectangle is drawn
// as a vertical line by the line writer of the same mode.
template <class Ink>
void fillRectWith(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  rect_detail::DeviceRect r{x1, y1, x2, y2};
  if (!rect_detail::clampToDevice(r)) return;
  if (r.x1 == r.x2) {
    putLineWith<Ink>(r.x1, r.y1, r.x2, r.y2);
    return;
  }
  SelectFrameBuffer();
  rect_detail::writeRows<Ink>(r);
}

// ClearRectWriter and InvertRectWriter: fixed inks, whatever the mode.
template <class Ink>
void fixedInkRectWith(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  rect_detail::DeviceRect r{x1, y1, x2, y2};
  if (!rect_detail::clampToDevice(r)) return;
  SelectFrameBuffer();
  if (r.x1 == r.x2)
    rect_detail::writeColumn<Ink>(r);
  else
    rect_detail::writeRows<Ink>(r);
}

inline void ClearRectWriter(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  fixedInkRectWith<ClearInk>(x1, y1, x2, y2);
}
inline void InvertRectWriter(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  fixedInkRectWith<ToggleInk>(x1, y1, x2, y2);
}

}  // namespace wy700

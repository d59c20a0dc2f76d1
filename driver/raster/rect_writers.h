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
inline bool clampToDevice(DeviceRect& r) {
  if (r.x1 > r.x2 || r.y1 > r.y2) return false;
  if (r.x2 < 0 || r.x1 > MAX_X || r.y2 < 0 || r.y1 > MAX_Y) return false;
  if (r.x1 < 0) r.x1 = 0;
  if (r.y1 < 0) r.y1 = 0;
  if (r.x2 > MAX_X) r.x2 = MAX_X;
  if (r.y2 > MAX_Y) r.y2 = MAX_Y;
  return true;
}

// The masks of one row of pixels x1..x2, the same for every row.
struct RowPlan {
  uint8_t firstMask;   // applied to the first byte when `leading`
  bool leading;        // the row starts inside a byte
  bool single;         // the whole row lies in that first byte
  uint16_t whole;      // 0xFF bytes after the first byte
  uint8_t lastMask;    // the byte after them, always written unless `single`
};

inline RowPlan planRow(int16_t x1, int16_t x2) {
  RowPlan p{};
  const uint8_t b = static_cast<uint8_t>(x1 & 7);
  uint16_t n = static_cast<uint16_t>(x2 - x1);
  if (b != 0) {
    p.leading = true;
    if (n + b <= 7) {
      p.single = true;
      p.firstMask = static_cast<uint8_t>(LeftMask[b] & RightMask[n + b]);
      return p;
    }
    p.firstMask = LeftMask[b];
    n = static_cast<uint16_t>(n + b - 8);
  }
  p.whole = static_cast<uint16_t>(n >> 3);
  p.lastMask = RightMask[n & 7];
  return p;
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
  platform::fbRowSpans<Ink::op>(offset, rows, ROW_BYTES, p.leading ? p.firstMask : 0, p.single ? 0 : p.whole,
                                p.single ? 0 : p.lastMask);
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

#include "raster/rect_writers.h"

#include "raster/frame_buffer.h"
#include "raster/pixel.h"

namespace wy700 {

namespace {

// The masks of one row of pixels x1..x2, the same for every row: the byte
// of x1 masked from x1 on (all of it when x1 starts the byte), the whole
// bytes after it, the byte of x2 masked up to x2. A row inside one byte is
// that byte alone (`last` = 0).
struct RowPlan {
  uint8_t first;
  uint16_t whole;
  uint8_t last;
};

RowPlan planRow(int16_t x1, int16_t x2) {
  const uint16_t firstByte = static_cast<uint16_t>(x1) >> 3, lastByte = static_cast<uint16_t>(x2) >> 3;
  const uint8_t left = LeftMask[x1 & 7], right = RightMask[x2 & 7];
  if (firstByte == lastByte) return {static_cast<uint8_t>(left & right), 0, 0};
  return {left, static_cast<uint16_t>(lastByte - firstByte - 1), right};
}

int16_t atLeast(int16_t v, int16_t low) { return v < low ? low : v; }
int16_t atMost(int16_t v, int16_t high) { return v > high ? high : v; }

}  // namespace

// Every row has the same masks, so the rows are one call of the platform's
// row spans; rows as wide as the screen lie end to end and are one span of
// all their bytes. Each pixel is written once.
void writeDeviceRect(platform::FbOp op, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 > x2 || y1 > y2 || x2 < 0 || x1 > MAX_X || y2 < 0 || y1 > MAX_Y) return;
  x1 = atLeast(x1, 0);
  y1 = atLeast(y1, 0);
  x2 = atMost(x2, MAX_X);
  y2 = atMost(y2, MAX_Y);
  SelectFrameBuffer();
  const uint16_t offset = PixelAddress(x1, y1).offset;
  uint16_t rows = static_cast<uint16_t>(y2 - y1 + 1);
  RowPlan p;
  if (x1 == 0 && x2 == MAX_X) {
    p = {0xFF, static_cast<uint16_t>(rows * ROW_BYTES - 2), 0xFF};
    rows = 1;
  } else {
    p = planRow(x1, x2);
  }
  platform::fbRowSpans(op, offset, rows, ROW_BYTES, p.first, p.whole, p.last);
}

}  // namespace wy700

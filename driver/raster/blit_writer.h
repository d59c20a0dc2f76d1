// BlitRows: rows of bitmap bytes into the frame buffer at any bit offset.
//
// Source byte k of a row lands with its bit 7 at device x + 8k. At a
// byte-aligned x each source byte is one frame-buffer byte; otherwise each
// frame-buffer byte takes the tail of one source byte and the head of the
// next, so a row touches n + 1 bytes. Every write goes through the Ink, so
// zero bits leave the screen alone and the raster mode costs nothing per
// byte. The rows are cut to the device on entry, frame-buffer byte by
// byte, so nothing outside the frame buffer is written whatever the caller
// passes.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"

namespace wy700 {

// Rows of bitmap bytes in far memory: the first byte of the first row and
// the distance from one row to the next. Offsets wrap within the segment.
struct BitmapRows {
  uint16_t segment;
  uint16_t offset;
  uint16_t stride;
};

namespace blit {

constexpr int32_t LAST_COLUMN = ROW_BYTES - 1;

// Which rows and frame-buffer byte columns of the blit lie on the device.
struct BlitSpan {
  uint16_t skipRows;  // source rows above device row 0
  int16_t firstRow;   // device rows firstRow..lastRow are written
  int16_t lastRow;
  int16_t column;     // byte column of frame-buffer byte 0 (x >> 3)
  uint16_t kFirst;    // frame-buffer bytes kFirst..kLast are written
  uint16_t kLast;
};

inline bool blitSpan(uint16_t rows, uint16_t n, int16_t x, int16_t y, BlitSpan& s) {
  if (rows == 0 || n == 0) return false;
  const int32_t top = y;
  const int32_t bottom = top + rows - 1;
  if (bottom < 0 || top > MAX_Y) return false;
  s.skipRows = static_cast<uint16_t>(top < 0 ? -top : 0);
  s.firstRow = static_cast<int16_t>(top < 0 ? 0 : top);
  s.lastRow = static_cast<int16_t>(bottom > MAX_Y ? MAX_Y : bottom);
  const int32_t column = x >> 3;
  const int32_t bytes = (x & 7) == 0 ? n : n + 1;  // frame-buffer bytes per row
  const int32_t kFirst = column < 0 ? -column : 0;
  int32_t kLast = bytes - 1;
  if (column + kLast > LAST_COLUMN) kLast = LAST_COLUMN - column;
  if (kFirst > kLast) return false;
  s.column = static_cast<int16_t>(column);
  s.kFirst = static_cast<uint16_t>(kFirst);
  s.kLast = static_cast<uint16_t>(kLast);
  return true;
}

}  // namespace blit

// BlitRows in the raster mode of Ink: `rows` rows of n source bytes, the
// first row at device row y, the first byte's bit 7 at device x.
template <class Ink>
void blitRowsWith(const BitmapRows& source, uint16_t rows, uint16_t n, int16_t x, int16_t y) {
  blit::BlitSpan s;
  if (!blit::blitSpan(rows, n, x, y, s)) return;
  SelectFrameBuffer();
  platform::FbBlit b;
  b.segment = source.segment;
  b.stride = source.stride;
  b.shift = static_cast<uint8_t>(x & 7);
  // Source bytes read per row; a shifted row's tail byte holds only the
  // end of source byte n - 1.
  b.tail = s.kLast == n;
  b.count = static_cast<uint16_t>((b.tail ? n : s.kLast + 1) - s.kFirst);
  b.before = s.kFirst != 0;
  b.rows = static_cast<uint16_t>(s.lastRow - s.firstRow + 1);
  b.from = static_cast<uint16_t>(source.offset + static_cast<uint16_t>(b.stride * s.skipRows) + s.kFirst);
  b.to = static_cast<uint16_t>(RowTable.offset[s.firstRow] + s.column + s.kFirst);
  // Several bytes at a time only when no row runs past the segment's end
  // and the source is not the frame buffer itself.
  b.words = static_cast<uint32_t>(b.from) + static_cast<uint32_t>(b.stride) * (b.rows - 1) + b.count <= 0x10000 &&
            !segmentMayReachFrameBuffer(b.segment);
  platform::fbBlitRows<Ink::op>(b);
}

}  // namespace wy700

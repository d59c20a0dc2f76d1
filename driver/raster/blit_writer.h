// BlitRows: rows of bitmap bytes into the frame buffer at any bit offset.
//
// Source byte k of a row lands with its bit 7 at device x + 8k. At a
// byte-aligned x each source byte is one frame-buffer byte; otherwise each
// frame-buffer byte takes the tail of one source byte and the head of the
// next, so a row touches n + 1 bytes. Every write goes through the Ink, so
// zero bits leave the screen alone and the raster mode costs nothing per
// byte. The caller cuts the rows to the screen (DrawBitmap does, in
// logical units first); what is left for the writer is the byte a row
// starting left of the screen has there and the bytes a row reaches past
// its right edge, which it drops, so nothing outside the frame buffer is
// written.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/ink.h"
#include "raster/pixel.h"

namespace wy700 {

// Rows of bitmap bytes in far memory: the first byte of the first row and
// the distance from one row to the next. Offsets wrap within the segment.
struct BitmapRows {
  uint16_t segment;
  uint16_t offset;
  uint16_t stride;
};

// `rows` rows of n source bytes in the current raster mode, the first row
// at device row y, the first byte's bit 7 at device x. The rows lie on the
// screen (0 <= y, y + rows <= 400, rows and n at least 1) and start on it
// or within a byte of its left edge (-7 <= x <= 1279, the first byte of
// the row reaching column 0 or further). One copy serves both modes: only
// the platform's loop is chosen by the ink, once per call.
inline void BlitRows(const BitmapRows& source, uint16_t rows, uint16_t n, int16_t x, int16_t y) {
  platform::FbBlit b;
  b.segment = source.segment;
  b.stride = source.stride;
  b.rows = rows;
  b.shift = static_cast<uint8_t>(x & 7);
  const int16_t column = static_cast<int16_t>(x >> 3);  // -1 left of the screen
  // A row starting left of the screen skips its first frame-buffer byte and
  // starts with the tail of source byte 0.
  b.before = column < 0;
  // The row's last frame-buffer byte: n - 1 aligned, n shifted, where only
  // the end of source byte n - 1 lands; cut at the right edge.
  uint16_t last = b.shift == 0 ? static_cast<uint16_t>(n - 1) : n;
  if (static_cast<int16_t>(column + last) > static_cast<int16_t>(ROW_BYTES - 1))
    last = static_cast<uint16_t>(ROW_BYTES - 1 - column);
  b.tail = last == n;
  b.count = static_cast<uint16_t>((b.tail ? n : last + 1) - b.before);
  b.from = static_cast<uint16_t>(source.offset + b.before);
  b.to = static_cast<uint16_t>(RowTable.offset[y] + column + b.before);
  // Several bytes at a time only when no row runs past the segment's end
  // and the source is not the frame buffer itself.
  b.words = static_cast<uint32_t>(b.from) + static_cast<uint32_t>(b.stride) * (rows - 1) + b.count <= 0x10000 &&
            !segmentMayReachFrameBuffer(b.segment);
  SelectFrameBuffer();
  withRasterInk([&](auto ink) { platform::fbBlitRows<decltype(ink)::op>(b); });
}

}  // namespace wy700

// BlitRows: rows of bitmap bytes into the frame buffer at any bit offset.
//
// Source byte k of a row lands with its bit 7 at device x + 8k. At a
// byte-aligned x each source byte is one frame-buffer byte; otherwise each
// frame-buffer byte takes the tail of one source byte and the head of the
// next, so a row touches n + 1 bytes. Every write goes through the Ink, so
// zero bits leave the screen alone and the raster mode costs nothing per
// byte. The caller cuts the rows to the screen (DrawBitmap does, in
// logical units first); the platform's loop drops the byte a row starting
// left of the screen has there and the bytes a row reaches past its right
// edge, so nothing outside the frame buffer is written.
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
  platform::FbBlit b{RowTable.offset[y], source.segment, source.offset, source.stride, rows, n, x};
  SelectFrameBuffer();
  withRasterInk([&](auto ink) { platform::fbBlitRows<decltype(ink)::op>(b); });
}

}  // namespace wy700

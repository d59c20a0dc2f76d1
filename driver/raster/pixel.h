// Single-pixel writers.
#pragma once

#include "platform/platform.h"
#include "raster/frame_buffer.h"

namespace wy700 {

inline void SelectFrameBuffer() { platform::selectFrameBuffer(); }

// Plots one pixel; the caller has selected the frame buffer. Pixels off the
// device are dropped so that nothing outside the frame buffer is written.
template <class Ink>
void putPixelFastWith(int16_t x, int16_t y) {
  if (!onScreen(x, y)) return;
  const PixelLocation at = PixelAddress(x, y);
  Ink::apply(at.offset, BitMask[at.index]);
}

template <class Ink>
void putPixelWith(int16_t x, int16_t y) {
  SelectFrameBuffer();
  putPixelFastWith<Ink>(x, y);
}

}  // namespace wy700

// PutStrokes: one glyph program of the stroke font drawn straight on the
// device, each stroke through the solid line writer's own walks.
#pragma once

#include <stdint.h>

#include "raster/line_writers.h"
#include "text/stroke_font.h"

namespace wy700 {

// Products are kept to 16 bits: a scale large enough to overflow wraps.
inline int16_t scaledUnits(int16_t units, uint16_t scale) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint32_t>(static_cast<uint16_t>(units)) * scale));
}

// Runs the program at `scale` from device (x, y), which the caller has
// seen puts every point the program passes through on the device. A
// stroke is drawn as the solid line writer draws the line between its
// ends: a horizontal one as its run, a vertical one or one at 45 degrees
// as its walk down from the upper end (inline), any other slope by the
// line writer's walk (a lone pixel is a run of one). Returns
// the device point the program ends at, x in the low word.
template <class Ink>
uint32_t putStrokesWith(const StrokeWord* w, uint16_t scale, int16_t x, int16_t y) {
  using namespace line_walk;
  SelectFrameBuffer();
  for (; *w != STROKE_END; ++w) {
    const int16_t toX = static_cast<int16_t>(x + scaledUnits(strokeStepX(*w), scale));
    const int16_t toY = static_cast<int16_t>(y + scaledUnits(strokeStepY(*w), scale));
    if (strokePenDown(*w)) {
      const uint16_t w = absDiff(x, toX), h = absDiff(y, toY);
      if (h == 0) {
        horizontalRun<Ink>(x < toX ? x : toX, x < toX ? toX : x, y);
      } else if (w == 0 || w == h) {
        // Straight down or at 45 degrees from the end with the smaller y.
        const bool down = y < toY;
        const PixelLocation at = PixelAddress(down ? x : toX, down ? y : toY);
        const int16_t dx = down ? static_cast<int16_t>(toX - x) : static_cast<int16_t>(x - toX);
        platform::fbStrokeDown<Ink::op>(at.offset, BitMask[at.index], static_cast<uint16_t>(h + 1),
                                        static_cast<int8_t>(dx > 0 ? 1 : dx < 0 ? -1 : 0));
      } else {
        slopedRun<Ink>(x, y, toX, toY);
      }
    }
    x = toX;
    y = toY;
  }
  return static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}

}  // namespace wy700

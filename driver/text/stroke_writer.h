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
// line writer itself (a lone pixel is a run of one). Returns
// the device point the program ends at, x in the low word.
template <class Ink>
uint32_t putStrokesWith(const StrokeByte* program, uint16_t scale, int16_t x, int16_t y) {
  using namespace line_walk;
  SelectFrameBuffer();
  for (StrokeStep s; nextStroke(program, s);) {
    const int16_t toX = static_cast<int16_t>(x + scaledUnits(s.x, scale));
    const int16_t toY = static_cast<int16_t>(y + scaledUnits(s.y, scale));
    if (s.penDown) {
      // From the upper end (device points, so no difference overflows).
      int16_t x1 = x, y1 = y, x2 = toX, y2 = toY;
      if (y2 < y1) swapEnds(x1, y1, x2, y2);
      const int16_t w = static_cast<int16_t>(x2 - x1), h = static_cast<int16_t>(y2 - y1);
      if (h == 0) {
        if (w < 0)
          horizontalRun<Ink>(x2, x1, y1);
        else
          horizontalRun<Ink>(x1, x2, y1);
      } else if (w == 0 || w == h || w == -h) {
        const PixelLocation at = PixelAddress(x1, y1);
        platform::fbStrokeDown<Ink::op>(at.offset, BitMask[at.index], static_cast<uint16_t>(h + 1), w);
      } else {
        putLineWith<Ink>(x1, y1, x2, y2);
      }
    }
    x = toX;
    y = toY;
  }
  return static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}

}  // namespace wy700

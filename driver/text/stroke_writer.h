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
// ends: horizontal and vertical runs in ascending order, 45 degrees and
// other slopes by the same walks (a lone pixel is a run of one). Returns
// the device point the program ends at, x in the low word.
template <class Ink>
uint32_t putStrokesWith(const StrokeWord* w, uint16_t scale, int16_t x, int16_t y) {
  using namespace line_walk;
  SelectFrameBuffer();
  for (; *w != STROKE_END; ++w) {
    const int16_t toX = static_cast<int16_t>(x + scaledUnits(strokeStepX(*w), scale));
    const int16_t toY = static_cast<int16_t>(y + scaledUnits(strokeStepY(*w), scale));
    if (strokePenDown(*w)) {
      if (y == toY)
        horizontalRun<Ink>(x < toX ? x : toX, x < toX ? toX : x, y);
      else if (x == toX)
        verticalRun<Ink>(x, y < toY ? y : toY, y < toY ? toY : y);
      else if (absDiff(x, toX) == absDiff(y, toY))
        diagonalRun<Ink>(x, y, toX, toY);
      else
        slopedRun<Ink>(x, y, toX, toY);
    }
    x = toX;
    y = toY;
  }
  return static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}

}  // namespace wy700

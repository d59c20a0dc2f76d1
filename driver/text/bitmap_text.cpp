#include "text/bitmap_text.h"

#include "geometry/pipeline.h"
#include "raster/raster_mode.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

constexpr int32_t CELL_WIDTH = 8;
constexpr int CELL_SHIFT = 3;  // CELL_WIDTH = 1 << CELL_SHIFT
constexpr int32_t CELL_TOP = 7;  // rows above the bottom row

// The whole string is dropped when it lies left of, right of, below or
// above the window, or when not all eight rows of its cells fit. Edges are
// computed in 32 bits so that a string reaching past x = 32767 is cut
// there instead of wrapping round to the left.
bool stringRejected(int32_t x, int32_t y, uint8_t n) {
  return x + CELL_WIDTH * n < state.clipXMin || x > state.clipXMax || y > state.clipYMax ||
         y - CELL_TOP < state.clipYMin;
}

}  // namespace

void RenderBitmapString(const CountedText& text) {
  if (state.zoom != 1) return;
  const uint8_t n = text.count();
  if (n == 0) return;
  const int32_t x = state.curX;
  const int32_t y = state.curY;
  if (stringRejected(x, y, n)) return;
  // Cell i starts at x + 8i. Cells starting left of the window are
  // skipped; the first cell from there on with x + 8i + 8 > clipXMax ends
  // the string.
  const int32_t before = state.clipXMin - x;
  const int32_t first = before > 0 ? (before + CELL_WIDTH - 1) >> CELL_SHIFT : 0;
  const int32_t lastStart = state.clipXMax - CELL_WIDTH - x;  // 8i at most this
  const int32_t fit = lastStart >= 0 ? (lastStart >> CELL_SHIFT) + 1 : 0;
  const int32_t end = fit < n ? fit : n;
  if (first >= end) return;
  // Zoom 1: device = logical - window minimum + origin, in 32 bits and held
  // at 32767 like every mapped point, so a cell far off the screen never
  // wraps back onto it.
  const int16_t deviceY = heldDevice(y - state.clipYMin + state.originY);
  const int32_t deviceX = x + CELL_WIDTH * first - state.clipXMin + state.originX;
  const uint8_t count = static_cast<uint8_t>(end - first);
  // All the characters at once, or each just before its cell is drawn
  // when drawing may change them.
  const uint8_t step = text.mayChangeWhileDrawn() ? 1 : count;
  uint8_t copy[255];
  for (uint8_t done = 0; done < count; done = static_cast<uint8_t>(done + step))
    PutGlyphs(text.characters(static_cast<uint8_t>(first + done), step, copy), step,
              heldDevice(deviceX + CELL_WIDTH * done), deviceY);
}

}  // namespace wy700

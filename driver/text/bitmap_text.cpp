#include "text/bitmap_text.h"

#include "geometry/pipeline.h"
#include "raster/raster_mode.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

constexpr uint16_t CELL_WIDTH = 8;
constexpr int CELL_SHIFT = 3;  // CELL_WIDTH = 1 << CELL_SHIFT
constexpr uint16_t CELL_TOP = 7;  // rows above the bottom row

// Distance from a to b, b >= a, as the unsigned 16-bit value it always is.
uint16_t distance(int16_t a, int16_t b) { return static_cast<uint16_t>(b - a); }

}  // namespace

void RenderBitmapString(const CountedText& text) {
  if (state.zoom != 1) return;
  const uint8_t n = text.count();
  if (n == 0) return;
  const int16_t x = state.curX;
  const int16_t y = state.curY;
  // The whole string is dropped when not all eight rows of its cells lie
  // in the window, or when it starts right of the window or ends left of
  // it. Every distance below is taken between values in order, so none
  // wraps: a string reaching past x = 32767 is cut there instead of
  // wrapping round to the left.
  if (y > state.clipYMax || y < state.clipYMin || distance(state.clipYMin, y) < CELL_TOP) return;
  if (x > state.clipXMax) return;
  // Cell i starts at x + 8i. Cells starting left of the window are
  // skipped; the first cell from there on with x + 8i + 8 > clipXMax ends
  // the string.
  uint16_t first = 0;
  if (x < state.clipXMin) {
    const uint16_t before = distance(x, state.clipXMin);
    if (before > CELL_WIDTH * n) return;
    first = static_cast<uint16_t>((before + CELL_WIDTH - 1) >> CELL_SHIFT);
  }
  const uint16_t fit = static_cast<uint16_t>(distance(x, state.clipXMax) >> CELL_SHIFT);
  const uint16_t end = fit < n ? fit : n;
  if (first >= end) return;
  // Zoom 1: device = logical - window minimum + origin, in 32 bits and the
  // row held at 32767 like every mapped point, so a cell far off the screen
  // never wraps back onto it. A string starting right of the screen draws
  // nothing; any other keeps its cells' columns in 16 bits.
  const int16_t deviceY = heldDevice(static_cast<int32_t>(distance(state.clipYMin, y)) + state.originY);
  const int32_t deviceX =
      static_cast<int32_t>(distance(state.clipXMin, static_cast<int16_t>(x + CELL_WIDTH * first))) + state.originX;
  if (deviceX > MAX_X) return;
  const uint8_t count = static_cast<uint8_t>(end - first);
  // All the characters at once, or each just before its cell is drawn
  // when drawing may change them.
  const uint8_t step = text.mayChangeWhileDrawn() ? 1 : count;
  uint8_t copy[255];
  for (uint8_t done = 0; done < count; done = static_cast<uint8_t>(done + step))
    PutGlyphs(text.characters(static_cast<uint8_t>(first + done), step, copy), step,
              static_cast<int16_t>(deviceX + CELL_WIDTH * done), deviceY);
}

}  // namespace wy700

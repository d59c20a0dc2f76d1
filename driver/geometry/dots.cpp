// PlotDot, DrawDots, DrawGrid and DrawGridOffset.
//
// The grid is laid out in device pixels: the dot counts come from the
// logical window, their spacing on the screen is the logical spacing
// divided by the zoom, and the dots need no clipping or table lookup.
#include "geometry/dots.h"

#include "geometry/pipeline.h"
#include "platform/platform.h"
#include "raster/ink.h"
#include "raster/pixel.h"
#include "raster/raster_mode.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

// Plots the logical point (curX + a, curY + b), wrapping, when it lies in
// the clip window; the caller has selected the frame buffer.
void PlotDot(int16_t a, int16_t b) {
  const int16_t x = static_cast<int16_t>(state.curX + a), y = static_cast<int16_t>(state.curY + b);
  if (x > state.clipXMax || y > state.clipYMax || x < state.clipXMin || y < state.clipYMin) return;
  PutPixelFast(deviceX(x), deviceY(y));
}

// The indices 0..count - 1 of dots first + i * step that land on 0..last.
struct DotRange {
  uint32_t first;
  uint32_t end;  // one past the last; first >= end: none
};

DotRange onDevice(int32_t first, uint16_t step, uint32_t count, int16_t last) {
  DotRange r = {0, 0};
  if (first > last) return r;
  if (first < 0) r.first = (static_cast<uint32_t>(-first) + step - 1) / step;
  const uint32_t lastIndex = static_cast<uint32_t>(last - first) / step;
  r.end = lastIndex + 1 < count ? lastIndex + 1 : count;
  return r;
}

// Dots counted along one axis: the window's extent less the offset, in 32
// bits so that neither a wide window nor a large offset wraps. 0: no dots.
uint32_t dotCount(int16_t min, int16_t max, uint16_t offset, uint16_t spacing) {
  const int32_t extent = static_cast<int32_t>(max) - min - offset;
  if (extent < 0) return 0;
  return static_cast<uint32_t>(extent) / spacing + 1;
}

// The dots of `columns` columns and `rows` rows from device (x0, y0), all on
// the device. Each column of dots is one walk down the frame buffer, `step`
// rows a pixel, so a dot costs a store, an addition and the loop; the order
// of the dots changes nothing in either mode.
template <class Ink>
void plotLattice(uint16_t x0, uint16_t y0, uint16_t step, uint16_t columns, uint16_t rows) {
  platform::FbWalk walk = {};
  walk.pixels = rows;
  walk.rowStep = static_cast<uint16_t>(step * ROW_BYTES);  // only wraps when there is one row
  const uint16_t top = RowTable.offset[y0];
  uint16_t x = x0;
  for (uint16_t i = 0; i < columns; ++i, x = static_cast<uint16_t>(x + step)) {
    walk.offset = static_cast<uint16_t>(top + (x >> 3));
    walk.mask = BitMask[x & 7];
    platform::fbWalk<Ink::op>(platform::FbWalkKind::Column, walk);
  }
}

}  // namespace

void DrawGridOffset(uint16_t spacing, uint16_t offsetX, uint16_t offsetY) {
  if (spacing == 0 || state.zoom == 0) return;
  const uint32_t columns = dotCount(state.clipXMin, state.clipXMax, offsetX, spacing);
  const uint32_t rows = dotCount(state.clipYMin, state.clipYMax, offsetY, spacing);
  if (columns == 0 || rows == 0) return;
  const uint16_t step = static_cast<uint16_t>(spacing / state.zoom);
  const int32_t x0 = static_cast<int32_t>(offsetX / state.zoom) + state.originX;
  const int32_t y0 = static_cast<int32_t>(offsetY / state.zoom) + state.originY;
  if (x0 > MAX_X || y0 > MAX_Y) return;
  SelectFrameBuffer();
  if (step == 0) {
    // Every dot lands on one pixel: writing it once, and once more when the
    // count is even, leaves what rows * columns writes would in either mode.
    if (x0 < 0 || y0 < 0) return;
    PutPixelFast(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
    if ((columns & 1) == 0 || (rows & 1) == 0)
      PutPixelFast(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
    return;
  }
  // Only the dots that land on the device are visited.
  const DotRange cols = onDevice(x0, step, columns, MAX_X);
  const DotRange lines = onDevice(y0, step, rows, MAX_Y);
  if (cols.first >= cols.end) return;
  if (lines.first >= lines.end) return;
  // At most 1280 columns and 400 rows remain, so 16 bits hold them.
  const uint16_t xFirst = static_cast<uint16_t>(x0 + static_cast<int32_t>(cols.first * step));
  const uint16_t yFirst = static_cast<uint16_t>(y0 + static_cast<int32_t>(lines.first * step));
  const uint16_t columnCount = static_cast<uint16_t>(cols.end - cols.first);
  const uint16_t rowCount = static_cast<uint16_t>(lines.end - lines.first);
  // The mode picks the loop once for the whole grid.
  withRasterInk([&](auto ink) {
    plotLattice<decltype(ink)>(xFirst, yFirst, step, columnCount, rowCount);
  });
}

namespace {

// The point list: pair 0 is the base and always plotted, later pairs are
// offsets from it, (0, 0) ends the list; no pair at or past `count` is read.
void DrawDots(int16_t count, FarArg points) {
  const int16_t savedX = state.curX;
  const int16_t savedY = state.curY;
  state.curX = static_cast<int16_t>(platform::farRead16(points.segment, points.offset));
  state.curY = static_cast<int16_t>(
      platform::farRead16(points.segment, static_cast<uint16_t>(points.offset + 2)));
  SelectFrameBuffer();
  PlotDot(0, 0);
  uint16_t at = points.offset;
  for (int16_t k = 1; k < count; ++k) {
    at = static_cast<uint16_t>(at + 4);
    const int16_t a = static_cast<int16_t>(platform::farRead16(points.segment, at));
    const int16_t b =
        static_cast<int16_t>(platform::farRead16(points.segment, static_cast<uint16_t>(at + 2)));
    if (a == 0 && b == 0) break;
    PlotDot(a, b);
  }
  state.curX = savedX;
  state.curY = savedY;
}

}  // namespace

uint32_t opDrawGrid(const uint16_t* args) {
  DrawGridOffset(args[0], 0, 0);
  return 0;
}

uint32_t opDrawGridOffset(const uint16_t* args) {
  DrawGridOffset(args[0], args[1], args[2]);
  return 0;
}

uint32_t opDrawDots(const uint16_t* args) {
  DrawDots(argInt(args, 0), argFar(args, 1));
  return 0;
}

}  // namespace wy700

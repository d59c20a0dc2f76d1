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

void PlotPoint(int32_t x, int32_t y) {
  if (x > state.clipXMax || y > state.clipYMax || x < state.clipXMin || y < state.clipYMin) return;
  PutPixelFast(deviceX(static_cast<int16_t>(x)), deviceY(static_cast<int16_t>(y)));
}

void PlotDot(int16_t a, int16_t b) {
  PlotPoint(static_cast<int16_t>(state.curX + a), static_cast<int16_t>(state.curY + b));
}

namespace {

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

// The dots of columns first..end - 1 on rows first..end - 1, all on the
// device: per dot one addition, a byte offset and a mask.
template <class Ink>
void plotLattice(int16_t x0, int16_t y0, uint16_t step, uint32_t columns, uint32_t rows) {
  int16_t y = y0;
  for (uint32_t j = 0; j < rows; ++j, y = static_cast<int16_t>(y + step)) {
    const uint16_t rowStart = RowTable.offset[y];
    uint16_t x = static_cast<uint16_t>(x0);
    for (uint32_t i = 0; i < columns; ++i, x = static_cast<uint16_t>(x + step))
      Ink::apply(static_cast<uint16_t>(rowStart + (x >> 3)), BitMask[x & 7]);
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
  const int16_t xFirst = static_cast<int16_t>(x0 + static_cast<int32_t>(cols.first * step));
  const int16_t yFirst = static_cast<int16_t>(y0 + static_cast<int32_t>(lines.first * step));
  const uint32_t columnCount = cols.end - cols.first, rowCount = lines.end - lines.first;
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

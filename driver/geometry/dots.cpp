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

// Plots the logical point (x, y) when it lies in the clip window; the
// caller has selected the frame buffer.
void PlotDot(int16_t x, int16_t y) {
  if (x > state.clipXMax || y > state.clipYMax || x < state.clipXMin || y < state.clipYMin) return;
  PutPixelFast(deviceX(x), deviceY(y));
}

// The dots of one axis that land on the screen: the device coordinate of
// the first and how many there are (0: none).
struct GridAxis {
  uint16_t first;
  uint16_t count;
};

// The dots min + offset, min + offset + spacing, ... up to max of one axis
// of the window (x, or y when `vertical`), mapped to the device (offset / zoom + origin, then `step`
// = spacing / zoom pixels apart) and cut to 0..last. Every value fits 16
// bits: the window's extent is at most 65,535, the device positions that
// matter lie between -32,768 and last, and at most 1,280 dots remain.
// With step 0 every dot lands on one pixel: the count becomes 1 or 2 by
// the parity of the true count, which is all a pixel written that often
// shows in either mode. The axis reads its own window, origin and screen
// edge, so the two calls pass nothing but the offset.
__attribute__((noinline)) GridAxis gridAxis(uint16_t offset, uint16_t spacing, bool vertical) {
  const GridAxis none = {0, 0};
  const int16_t min = vertical ? state.clipYMin : state.clipXMin;
  const int16_t max = vertical ? state.clipYMax : state.clipXMax;
  const int16_t origin = vertical ? state.originY : state.originX;
  const int16_t last = vertical ? MAX_Y : MAX_X;
  if (max < min) return none;
  const uint16_t extent = static_cast<uint16_t>(max - min);
  if (offset > extent) return none;
  const uint16_t lastIndex = static_cast<uint16_t>(static_cast<uint16_t>(extent - offset) / spacing);
  // The first dot at offset / zoom + origin, past the screen when that
  // passes `last` (tested without the sum, which may need 17 bits).
  if (origin > last) return none;
  const uint16_t mapped = static_cast<uint16_t>(offset / state.zoom);
  if (mapped > static_cast<uint16_t>(last - origin)) return none;
  const int16_t start = static_cast<int16_t>(mapped + origin);
  const uint16_t step = static_cast<uint16_t>(spacing / state.zoom);
  if (step == 0) {
    if (start < 0) return none;
    return {static_cast<uint16_t>(start), static_cast<uint16_t>((lastIndex & 1) + 1)};
  }
  // Indices first..end land on 0..last.
  const uint16_t first = start < 0 ? static_cast<uint16_t>(static_cast<uint16_t>(-1 - start) / step + 1) : 0;
  uint16_t end = static_cast<uint16_t>(static_cast<uint16_t>(last - start) / step);
  if (end > lastIndex) end = lastIndex;
  if (first > end) return none;
  return {static_cast<uint16_t>(start + first * step), static_cast<uint16_t>(end - first + 1)};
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
  const uint16_t step = static_cast<uint16_t>(spacing / state.zoom);
  const GridAxis across = gridAxis(offsetX, spacing, false);
  if (across.count == 0) return;
  const GridAxis down = gridAxis(offsetY, spacing, true);
  if (down.count == 0) return;
  SelectFrameBuffer();
  // The mode picks the loop once for the whole grid.
  withRasterInk([&](auto ink) {
    plotLattice<decltype(ink)>(across.first, down.first, step, across.count, down.count);
  });
}

namespace {

// The point list: pair 0 is the base and always plotted, later pairs are
// offsets from it (wrapping), (0, 0) ends the list; no pair at or past
// `count` is read. The base is plotted as an offset from (0, 0), so one
// read and one plot serve every pair.
void DrawDots(int16_t count, FarArg points) {
  SelectFrameBuffer();
  int16_t baseX = 0, baseY = 0;
  for (int16_t k = 0;; ++k) {
    const int16_t a = static_cast<int16_t>(platform::farRead16(points.segment, points.offset));
    const int16_t b = static_cast<int16_t>(platform::farRead16(points.segment, static_cast<uint16_t>(points.offset + 2)));
    if (k != 0 && a == 0 && b == 0) break;
    PlotDot(static_cast<int16_t>(baseX + a), static_cast<int16_t>(baseY + b));
    if (k == 0) {
      baseX = a;
      baseY = b;
    }
    if (k + 1 >= count) break;
    points.offset = static_cast<uint16_t>(points.offset + 4);
  }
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

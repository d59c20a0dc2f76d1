// Solid and dashed lines in logical coordinates: move the current position,
// clip, map both ends, hand them to a device writer.
#include "geometry/lines.h"

#include "geometry/clip_line.h"
#include "geometry/pipeline.h"
#include "raster/raster_mode.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

void swapValues(int16_t& a, int16_t& b) {
  const int16_t t = a;
  a = b;
  b = t;
}

// The run a..b of the varying coordinate of an axis-parallel line whose
// fixed coordinate is `fixed`: rejected when `fixed` lies outside
// fixedMin..fixedMax or the run misses min..max, otherwise put in ascending
// order and clamped. This is what ClipLine gives for such a line (every
// crossing there has q = 0), without its loop.
bool clipRun(int16_t fixed, int16_t fixedMin, int16_t fixedMax, int16_t& a, int16_t& b,
             int16_t min, int16_t max) {
  if (fixed < fixedMin || fixed > fixedMax) return false;
  if (a > b) swapValues(a, b);
  if (b < min || a > max) return false;
  if (a < min) a = min;
  if (b > max) b = max;
  return true;
}

bool clipSolid(LogicalLine& l, int16_t deltaX, int16_t deltaY) {
  if (deltaX != 0 && deltaY != 0) return ClipLine(l);
  if (clipWindowInverted()) return false;
  if (deltaX == 0)
    return clipRun(l.x1, state.clipXMin, state.clipXMax, l.y1, l.y2, state.clipYMin,
                   state.clipYMax);
  return clipRun(l.y1, state.clipYMin, state.clipYMax, l.x1, l.x2, state.clipXMin,
                 state.clipXMax);
}

// Moves the current position to the end point and returns the line from
// the old position to it.
LogicalLine advance(int16_t deltaX, int16_t deltaY) {
  const LogicalLine l = {state.curX, state.curY, static_cast<int16_t>(state.curX + deltaX),
                         static_cast<int16_t>(state.curY + deltaY)};
  state.curX = l.x2;
  state.curY = l.y2;
  return l;
}

// A solid device line: one pixel when the ends coincide, horizontal and
// vertical lines in ascending order.
void putSolid(DevicePoint a, DevicePoint b) {
  if (a.x == b.x && a.y == b.y) {
    PutPixel(a.x, a.y);
    return;
  }
  if (a.x == b.x && a.y > b.y) swapValues(a.y, b.y);
  if (a.y == b.y && a.x > b.x) swapValues(a.x, b.x);
  PutLine(a.x, a.y, b.x, b.y);
}

}  // namespace

void DrawLineRel(int16_t deltaX, int16_t deltaY) {
  LogicalLine l = advance(deltaX, deltaY);
  if (!clipSolid(l, deltaX, deltaY)) return;
  putSolid(mapPoint(l.x1, l.y1), mapPoint(l.x2, l.y2));
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.curX = x1;
  state.curY = y1;
  DrawLineRel(static_cast<int16_t>(x2 - x1), static_cast<int16_t>(y2 - y1));
}

void DashedLineRel(int16_t deltaX, int16_t deltaY) {
  LogicalLine l = advance(deltaX, deltaY);
  if (!ClipLine(l)) return;
  const DevicePoint a = mapPoint(l.x1, l.y1);
  const DevicePoint b = mapPoint(l.x2, l.y2);
  if (a.x == b.x && a.y == b.y)
    PutPixel(a.x, a.y);
  else
    PutDashedLine(a.x, a.y, b.x, b.y);
}

void DashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.curX = x1;
  state.curY = y1;
  DashedLineRel(static_cast<int16_t>(x2 - x1), static_cast<int16_t>(y2 - y1));
}

uint32_t opDrawLine(const uint16_t* args) {
  DrawLine(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
  return 0;
}

uint32_t opDrawLineRel(const uint16_t* args) {
  DrawLineRel(argInt(args, 0), argInt(args, 1));
  return 0;
}

uint32_t opDashedLine(const uint16_t* args) {
  DashedLine(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
  return 0;
}

uint32_t opDashedLineRel(const uint16_t* args) {
  DashedLineRel(argInt(args, 0), argInt(args, 1));
  return 0;
}

}  // namespace wy700

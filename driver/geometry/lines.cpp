// Solid and dashed lines in logical coordinates: move the current position,
// clip, map both ends, hand them to a device writer.
#include "geometry/lines.h"

#include "geometry/clip_line.h"
#include "geometry/pipeline.h"
#include "raster/raster_mode.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

// The device ends of a line whose two ends lie inside the window at zoom 1,
// the case of nearly every line a shape or a stroke draws: nothing to clip
// (ClipLine keeps such a line as it is). Both offsets from the window's
// minimum lie in 0..extent, and an extent below 0x8000 (a window that is
// neither inverted nor wider than 32,767) makes the test one unsigned
// compare per coordinate. The offset plus the origin is taken in 16 bits:
// where the held 32-bit sum would pass 32,767 the 16-bit one wraps
// negative, and either way that end is off the device and the writers
// draw nothing. False (nothing decided) for any other line.
inline __attribute__((always_inline)) bool unclippedDevicePoints(LogicalLine l, DevicePoint& a, DevicePoint& b) {
  if (state.zoom != 1) return false;
  const uint16_t width = static_cast<uint16_t>(state.clipXMax - state.clipXMin);
  const uint16_t height = static_cast<uint16_t>(state.clipYMax - state.clipYMin);
  if (static_cast<int16_t>(width | height) < 0) return false;
  uint16_t x1 = static_cast<uint16_t>(l.x1 - state.clipXMin), x2 = static_cast<uint16_t>(l.x2 - state.clipXMin);
  if (x1 > width || x2 > width) return false;
  uint16_t y1 = static_cast<uint16_t>(l.y1 - state.clipYMin), y2 = static_cast<uint16_t>(l.y2 - state.clipYMin);
  if (y1 > height || y2 > height) return false;
  a = {static_cast<int16_t>(x1 + state.originX), static_cast<int16_t>(y1 + state.originY)};
  b = {static_cast<int16_t>(x2 + state.originX), static_cast<int16_t>(y2 + state.originY)};
  return true;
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

// A solid device line. The writer takes horizontal and vertical lines in
// either order and draws a line whose ends coincide as that one pixel, so
// the ends go to it as they are.
inline __attribute__((always_inline)) void putSolid(DevicePoint a, DevicePoint b) { PutLine(a.x, a.y, b.x, b.y); }

// The device ends of a line that needs clipping (or lies in a window the
// quick test does not take), solid or dashed: the writers start a walk
// from the same end whichever way round its ends come; false when nothing
// of it is drawn. The line is clipped in place.
__attribute__((noinline)) bool clippedDevicePoints(LogicalLine& l, DevicePoint& a, DevicePoint& b) {
  if (!ClipLine(l)) return false;
  a = mapPoint(l.x1, l.y1);
  b = mapPoint(l.x2, l.y2);
  return true;
}

// A solid line from (x1, y1) to (x2, y2); the current position has moved.
__attribute__((noinline)) void drawSolid(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  LogicalLine l = {x1, y1, x2, y2};
  DevicePoint a, b;
  if (unclippedDevicePoints(l, a, b) || clippedDevicePoints(l, a, b)) putSolid(a, b);
}

}  // namespace

void DrawLineRel(int16_t deltaX, int16_t deltaY) {
  const LogicalLine l = advance(deltaX, deltaY);
  drawSolid(l.x1, l.y1, l.x2, l.y2);
}

// DrawLine itself; the host's call has it inline, the shapes call it.
inline __attribute__((always_inline)) void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.curX = x2;
  state.curY = y2;
  drawSolid(x1, y1, x2, y2);
}

__attribute__((noinline)) void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { drawLine(x1, y1, x2, y2); }

void DashedLineRel(int16_t deltaX, int16_t deltaY) {
  LogicalLine l = advance(deltaX, deltaY);
  DevicePoint a, b;
  // A line whose ends coincide is the dashed walk's first pixel alone.
  if (clippedDevicePoints(l, a, b)) PutDashedLine(a.x, a.y, b.x, b.y);
}

void DashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.curX = x1;
  state.curY = y1;
  DashedLineRel(static_cast<int16_t>(x2 - x1), static_cast<int16_t>(y2 - y1));
}

uint32_t opDrawLine(const uint16_t* args) {
  drawLine(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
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

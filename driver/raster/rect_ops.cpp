// ClearRect, FillRect and InvertRect: one front end that rejects, clamps
// and maps the rectangle; the operation picks the device writer.
#include "raster/rect_ops.h"

#include "geometry/pipeline.h"
#include "raster/raster_mode.h"
#include "raster/rect_writers.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

using RectWriter = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

struct OffsetRange {
  uint16_t low;
  uint16_t high;
};

// Cuts lo..hi to the window edges min..max as offsets from min; false when
// the range is inverted or misses the window.
bool clampAxis(int16_t lo, int16_t hi, int16_t min, int16_t max, OffsetRange& out) {
  if (lo > hi || lo > max || hi < min) return false;
  out.low = lo > min ? static_cast<uint16_t>(lo - min) : 0;
  out.high = static_cast<uint16_t>((hi < max ? hi : max) - min);
  return true;
}

void writeRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, RectWriter writer) {
  if (clipWindowInverted()) return;
  OffsetRange x, y;
  if (!clampAxis(x1, x2, state.clipXMin, state.clipXMax, x)) return;
  if (!clampAxis(y1, y2, state.clipYMin, state.clipYMax, y)) return;
  writer(toDevice(x.low, state.originX), toDevice(y.low, state.originY),
         toDevice(x.high, state.originX), toDevice(y.high, state.originY));
}

}  // namespace

void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  writeRect(x1, y1, x2, y2, ClearRectWriter);
}

void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  writeRect(x1, y1, x2, y2, state.writers->fillRect);
}

void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  writeRect(x1, y1, x2, y2, InvertRectWriter);
}

uint32_t opClearRect(const uint16_t* args) {
  ClearRect(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
  return 0;
}

uint32_t opFillRect(const uint16_t* args) {
  FillRect(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
  return 0;
}

uint32_t opInvertRect(const uint16_t* args) {
  InvertRect(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
  return 0;
}

}  // namespace wy700

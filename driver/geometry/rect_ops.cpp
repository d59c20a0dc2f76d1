// ClearRect, FillRect and InvertRect: one front end that rejects, clamps
// and maps the rectangle; the operation picks the ink of the one device
// writer.
#include "geometry/rect_ops.h"

#include "geometry/pipeline.h"
#include "raster/ink.h"
#include "raster/rect_writers.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

struct OffsetRange {
  uint16_t low;
  uint16_t high;
};

// Cuts lo..hi to the window edges min..max as offsets from min; false
// when the range is inverted, misses the window or the window is inverted
// on this axis.
inline __attribute__((always_inline)) bool clampAxis(int16_t lo, int16_t hi, int16_t min, int16_t max,
                                                     OffsetRange& out) {
  if (lo > hi || lo > max || hi < min || min > max) return false;
  out.low = lo > min ? static_cast<uint16_t>(lo - min) : 0;
  out.high = static_cast<uint16_t>((hi < max ? hi : max) - min);
  return true;
}

// The device range of offsets low <= high. At zoom 1 with high below
// 0x8000 the offsets are device distances: when high + origin fits 16 bits
// so does low + origin, and neither is held.
inline __attribute__((always_inline)) void rangeToDevice(OffsetRange r, int16_t origin, int16_t& low,
                                                         int16_t& high) {
  if (state.zoom == 1 && static_cast<int16_t>(r.high) >= 0 &&
      !__builtin_add_overflow(static_cast<int16_t>(r.high), origin, &high)) {
    low = static_cast<int16_t>(r.low + origin);
    return;
  }
  low = toDevice(r.low, origin);
  high = toDevice(r.high, origin);
}

// FillRect's ink: the raster mode's (in the image, the one that follows it).
platform::FbOp fillOp() {
  platform::FbOp op{};
  withRasterInk([&op](auto ink) { op = decltype(ink)::op; });
  return op;
}

void writeRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, platform::FbOp op) {
  OffsetRange x, y;
  if (!clampAxis(x1, x2, state.clipXMin, state.clipXMax, x)) return;
  if (!clampAxis(y1, y2, state.clipYMin, state.clipYMax, y)) return;
  int16_t left, top, right, bottom;
  rangeToDevice(x, state.originX, left, right);
  rangeToDevice(y, state.originY, top, bottom);
  writeDeviceRect(op, left, top, right, bottom);
}

}  // namespace

void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  writeRect(x1, y1, x2, y2, platform::FbOp::Clear);
}

void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { writeRect(x1, y1, x2, y2, fillOp()); }

void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  writeRect(x1, y1, x2, y2, platform::FbOp::Xor);
}

namespace {

// The three slots share one reading of their arguments.
__attribute__((noinline)) uint32_t rectFromArgs(const uint16_t* args, platform::FbOp op) {
  writeRect(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3), op);
  return 0;
}

}  // namespace

uint32_t opClearRect(const uint16_t* args) { return rectFromArgs(args, platform::FbOp::Clear); }

uint32_t opFillRect(const uint16_t* args) { return rectFromArgs(args, fillOp()); }

uint32_t opInvertRect(const uint16_t* args) { return rectFromArgs(args, platform::FbOp::Xor); }

}  // namespace wy700

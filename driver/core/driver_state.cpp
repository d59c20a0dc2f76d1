// The state record and the operations that read or write it directly.
#include "core/driver_state.h"

#include "platform/platform.h"
#include "core/slot_args.h"

namespace wy700 {

DriverState state;

namespace {
// Colour map: 0 stays 0, 1..15 become 15.
constexpr uint8_t ColorMap[16] = {0, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};

void setColor(uint8_t value) {
  if (value <= 15) state.color = ColorMap[value];
}
}  // namespace

uint32_t opSaveState(const uint16_t*) {
  StateSnapshot& s = state.snapshot;
  s.color = state.color;
  s.zoom = state.zoom;
  s.curX = state.curX;
  s.curY = state.curY;
  s.clipXMin = state.clipXMin;
  s.clipYMin = state.clipYMin;
  s.clipXMax = state.clipXMax;
  s.clipYMax = state.clipYMax;
  s.originX = state.originX;
  s.originY = state.originY;
  return 0;
}

uint32_t opRestoreState(const uint16_t*) {
  const StateSnapshot& s = state.snapshot;
  state.color = s.color;
  setColor(s.color);
  state.zoom = s.zoom;
  state.curX = s.curX;
  state.curY = s.curY;
  state.clipXMin = s.clipXMin;
  state.clipYMin = s.clipYMin;
  state.clipXMax = s.clipXMax;
  state.clipYMax = s.clipYMax;
  state.originX = s.originX;
  state.originY = s.originY;
  return 0;
}

uint32_t opGetColor(const uint16_t*) { return state.color; }

uint32_t opSetColor(const uint16_t* args) {
  setColor(argByte(args, 0));
  return 0;
}

uint32_t opGetDeviceExtent(const uint16_t* args) {
  const FarArg maxX = argFar(args, 0);
  const FarArg maxY = argFar(args, 2);
  platform::farWrite16(maxX.segment, maxX.offset, static_cast<uint16_t>(MAX_X));
  platform::farWrite16(maxY.segment, maxY.offset, static_cast<uint16_t>(MAX_Y));
  return 0;
}

// DX = segment, AX = offset.
uint32_t opGetWorkBuffer(const uint16_t*) {
  return (static_cast<uint32_t>(state.workBuffer.segment) << 16) | state.workBuffer.offset;
}

}  // namespace wy700

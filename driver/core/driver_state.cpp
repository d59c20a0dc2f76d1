// The state record and the operations that read or write it directly.
#include "core/driver_state.h"

#include <stddef.h>

#include "platform/platform.h"
#include "core/slot_args.h"

namespace wy700 {

DriverState state;

namespace {
// The colour map of a one-bit screen: 0 stays 0, 1..15 become 15; other
// values are ignored.
void setColor(uint8_t value) {
  if (value <= 15) state.color = value == 0 ? 0 : 15;
}
}  // namespace

// The snapshot's fields lie in the record in the same order and layout,
// from color on.
static_assert(offsetof(DriverState, zoom) - offsetof(DriverState, color) == offsetof(StateSnapshot, zoom));
static_assert(offsetof(DriverState, curX) - offsetof(DriverState, color) == offsetof(StateSnapshot, curX));
static_assert(offsetof(DriverState, originY) - offsetof(DriverState, color) == offsetof(StateSnapshot, originY));
static_assert(sizeof(StateSnapshot) == offsetof(StateSnapshot, originY) + sizeof(int16_t));

uint32_t opSaveState(const uint16_t*) {
  __builtin_memcpy(&state.snapshot, &state.color, sizeof(StateSnapshot));
  return 0;
}

// The colour goes through the colour map again, as SetColor would take it.
uint32_t opRestoreState(const uint16_t*) {
  __builtin_memcpy(&state.color, &state.snapshot, sizeof(StateSnapshot));
  setColor(state.color);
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

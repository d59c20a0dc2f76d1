// The coordinate pipeline: clip window, origin, zoom divisor and the device
// mapping that turns a clipped logical point into a device pixel.
//
// Every shape clips in logical units first and then maps each surviving
// point with deviceX / deviceY (or mapPoint): subtract the window minimum,
// divide by the zoom through the ZoomTable, add the origin.
#pragma once

#include <stdint.h>

#include "core/driver_state.h"

namespace wy700 {

struct DevicePoint {
  int16_t x;
  int16_t y;
};

// Offset v div zoom for a zoom other than 1: a ZoomTable read when the table
// holds this zoom and v lies in the part the last build wrote, otherwise the
// division itself. Never reads outside the written part of the table.
uint16_t zoomLookup(uint16_t v);

// map(v): the device offset of logical offset v >= 0 from the window minimum.
inline uint16_t mapOffset(uint16_t v) { return state.zoom == 1 ? v : zoomLookup(v); }

// A device coordinate computed in 32 bits from a point in the window (so
// never below -32768). A window the screen cannot show can push it past
// 32767; it is held there, so an off-screen point never wraps around onto
// the screen (the writers drop or cut what lies off the device).
inline int16_t heldDevice(int32_t d) { return d > INT16_MAX ? INT16_MAX : static_cast<int16_t>(d); }

// map(offset) + origin, held at 32767.
inline int16_t toDevice(uint16_t offset, int16_t origin) {
  return heldDevice(static_cast<int32_t>(mapOffset(offset)) + origin);
}

// Device column / row of a logical x / y that clipping has put in the window.
inline int16_t deviceX(int16_t x) {
  return toDevice(static_cast<uint16_t>(x - state.clipXMin), state.originX);
}
inline int16_t deviceY(int16_t y) {
  return toDevice(static_cast<uint16_t>(y - state.clipYMin), state.originY);
}
inline DevicePoint mapPoint(int16_t x, int16_t y) { return {deviceX(x), deviceY(y)}; }

// Moves the current position by (deltaX, deltaY), wrapping modulo 65,536.
inline void MoveRel(int16_t deltaX, int16_t deltaY) {
  state.curX = static_cast<int16_t>(state.curX + deltaX);
  state.curY = static_cast<int16_t>(state.curY + deltaY);
}

// A window whose minimum lies above its maximum on either axis. Drawing
// operations draw nothing through such a window.
inline bool clipWindowInverted() {
  return state.clipXMin > state.clipXMax || state.clipYMin > state.clipYMax;
}

// SetZoom: 1 always works; any other divisor needs a ZoomTable big enough for
// it. Returns false (and changes nothing) when the divisor is refused.
bool SetZoom(uint16_t z);

}  // namespace wy700

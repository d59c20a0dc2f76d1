// The coordinate pipeline: clip window, origin, zoom divisor and the device
// mapping that turns a clipped logical point into a device pixel.
//
// Every shape clips in logical units first and then maps each surviving
// point with deviceX / deviceY (or mapPoint): subtract the window minimum,
// divide by the zoom through the ZoomTable, add the origin.
#pragma once

#include <stdint.h>

#include "shell/driver_state.h"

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

// Device column / row of a logical x / y that clipping has put in the window.
inline int16_t deviceX(int16_t x) {
  const uint16_t offset = static_cast<uint16_t>(x - state.clipXMin);
  return static_cast<int16_t>(mapOffset(offset) + static_cast<uint16_t>(state.originX));
}
inline int16_t deviceY(int16_t y) {
  const uint16_t offset = static_cast<uint16_t>(y - state.clipYMin);
  return static_cast<int16_t>(mapOffset(offset) + static_cast<uint16_t>(state.originY));
}
inline DevicePoint mapPoint(int16_t x, int16_t y) { return {deviceX(x), deviceY(y)}; }

// A window whose minimum lies above its maximum on either axis. Drawing
// operations draw nothing through such a window.
inline bool clipWindowInverted() {
  return state.clipXMin > state.clipXMax || state.clipYMin > state.clipYMax;
}

// SetZoom: 1 always works; any other divisor needs a ZoomTable big enough for
// it. Returns false (and changes nothing) when the divisor is refused.
bool SetZoom(uint16_t z);

}  // namespace wy700

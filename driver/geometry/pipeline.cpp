// Current position, clip window, origin and zoom, and the ZoomTable build.
#include "geometry/pipeline.h"

#include "platform/platform.h"
#include "core/slot_args.h"

namespace wy700 {

namespace {

// Word entries one segment can address: the most any build may write.
constexpr uint32_t SEGMENT_ENTRIES = 0x8000;
constexpr uint16_t ENTRIES_PER_PARAGRAPH = 8;
constexpr uint16_t LARGEST_TABLE_INDEX = 0x7FFF;

// g: the distinct device values a table for divisor z holds. 0 when z is
// so large that not even the value 0 would fit (z > 0x7FFF).
uint16_t deviceValues(uint16_t z) {
  const uint32_t span = static_cast<uint32_t>(z) * DEVICE_WIDTH;
  if (span <= LARGEST_TABLE_INDEX) return DEVICE_WIDTH;
  return static_cast<uint16_t>(LARGEST_TABLE_INDEX / z);
}

// Entries the allocated block can hold and a 16-bit offset can reach.
uint32_t tableCapacity() {
  const uint32_t entries = static_cast<uint32_t>(state.zoomTableParagraphs) * ENTRIES_PER_PARAGRAPH;
  return entries < SEGMENT_ENTRIES ? entries : SEGMENT_ENTRIES;
}

// z entries of 0, z of 1, ... z of g - 1: entry v = v div z. One block
// store of g runs (g * z <= 0x7FFF entries: one segment).
void buildZoomTable(uint16_t z, uint16_t g) { platform::farFillSteps16(state.zoomTableSeg, 0, z, g, 0); }

}  // namespace

uint16_t zoomLookup(uint16_t v) {
  if (state.tableZoom == state.zoom && state.zoomTableSeg != 0 && v < state.zoomTableWritten)
    return platform::farRead16(state.zoomTableSeg, static_cast<uint16_t>(v << 1));
  return static_cast<uint16_t>(v / state.zoom);
}

bool SetZoom(uint16_t z) {
  if (z == 1) {
    state.zoom = 1;
    return true;
  }
  if (z == 0 || state.zoomTableSeg == 0) return false;
  const uint16_t g = deviceValues(z);
  if (g == 0) return false;
  if (z != state.tableZoom) {
    const uint16_t entries = static_cast<uint16_t>(g * z);  // <= 0x7FFF
    if (entries > tableCapacity()) return false;
    buildZoomTable(z, g);
    state.zoomTableWritten = entries;
  }
  state.tableZoom = z;
  state.zoom = z;
  return true;
}

// Host operations.

uint32_t opMoveTo(const uint16_t* args) {
  state.curX = argInt(args, 0);
  state.curY = argInt(args, 1);
  return 0;
}

uint32_t opMoveRel(const uint16_t* args) {
  MoveRel(argInt(args, 0), argInt(args, 1));
  return 0;
}

uint32_t opSetClipWindow(const uint16_t* args) {
  state.clipXMin = argInt(args, 0);
  state.clipYMin = argInt(args, 1);
  state.clipXMax = argInt(args, 2);
  state.clipYMax = argInt(args, 3);
  return 0;
}

uint32_t opSetOrigin(const uint16_t* args) {
  state.originX = argInt(args, 0);
  state.originY = argInt(args, 1);
  return 0;
}

uint32_t opSetZoom(const uint16_t* args) {
  SetZoom(args[0]);
  return 0;
}

uint32_t opGetZoom(const uint16_t*) { return state.zoom; }

}  // namespace wy700

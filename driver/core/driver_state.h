// The driver's whole memory between calls: one static record with its
// load-time values. Scratch values of single calls live on the driver's
// stack, not here.
#pragma once

#include <stdint.h>

#include "core/cursor_records.h"

namespace wy700 {

constexpr int16_t MAX_X = 1279;
constexpr int16_t MAX_Y = 399;
constexpr uint16_t DEVICE_WIDTH = 1280;
constexpr uint16_t DEVICE_INFO = 2;
constexpr uint16_t ROW_BYTES = 160;
constexpr uint16_t FRAME_BUFFER_SEGMENT = 0xA000;
constexpr uint16_t FRAME_BUFFER_BYTES = 64000;
constexpr uint16_t TEXT_BUFFER_SEGMENT = 0xB000;
constexpr uint16_t NO_TABLE_ZOOM = 0xFFFF;

struct RasterWriters;  // raster/raster_mode.h
extern const RasterWriters orWriters;

enum class RasterMode : uint8_t { Or = 0, Xor = 1 };

// The ten fields SaveState copies, in their record order.
struct StateSnapshot {
  uint8_t color = 15;
  uint16_t zoom = 1;
  int16_t curX = 0;
  int16_t curY = 0;
  int16_t clipXMin = 0;
  int16_t clipYMin = 0;
  int16_t clipXMax = 0;
  int16_t clipYMax = 0;
  int16_t originX = 0;
  int16_t originY = 0;
};

struct FarPointer {
  uint16_t offset = 0;
  uint16_t segment = 0;
};

struct DriverState {
  int16_t cursorX = 0;
  int16_t cursorY = 0;
  uint8_t cursorShown = 0;
  uint8_t cursorStyle = 0;
  int16_t crossSize = 10;
  // From color to originY: the fields of a StateSnapshot, in its order and
  // layout, so that SaveState and RestoreState copy them as one block.
  uint8_t color = 15;
  uint16_t zoom = 1;
  int16_t curX = 0;
  int16_t curY = 0;
  int16_t clipXMin = 0;
  int16_t clipYMin = 0;
  int16_t clipXMax = 0;
  int16_t clipYMax = 0;
  int16_t originX = 0;
  int16_t originY = 0;
  StateSnapshot snapshot;
  uint16_t tableZoom = NO_TABLE_ZOOM;
  uint16_t zoomTableSeg = 0;
  // Paragraphs of the ZoomTable block; bounds every table lookup.
  uint16_t zoomTableParagraphs = 0;
  // Entries the last table build wrote (meaningful while tableZoom == zoom).
  uint16_t zoomTableWritten = 0;
  uint8_t displayOpen = 0;
  uint8_t altGlyphNext = 0;
  uint8_t savedBiosMode = 7;
  uint8_t savedBiosPage = 0;
  uint8_t regionSaved = 0;

  // Raster mode and the writers chosen for it (switched by SetXorMode and
  // SetOrMode, never tested per pixel). The pointer has an 8-byte slot in
  // both builds, so the record has one layout in the image and natively
  // and hosts can compare the two byte for byte.
  RasterMode rasterMode = RasterMode::Or;
  union alignas(8) {
    const RasterWriters* writers = &orWriters;
    uint8_t writersSlot[8];
  };

  FarPointer workBuffer;       // offset 0
  FarPointer workBufferUpper;  // offset 0x2000

  // Shared by the C-string text operations: count byte + 255 characters.
  uint8_t textBuffer[256] = {};

  // Cursor and screen buffers: the bytes under the arrow, and the region
  // SaveRegion left in the WorkBuffer for RestoreRegion.
  ArrowSave arrowSave;
  RegionSave regionSave;
};

extern DriverState state;

}  // namespace wy700

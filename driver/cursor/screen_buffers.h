// Screen contents to and from the WorkBuffer, in device coordinates and
// whole bytes: no clip window, zoom, origin or raster mode applies.
#pragma once

#include <stdint.h>

#include "shell/display.h"

namespace wy700 {

constexpr uint16_t WORK_BUFFER_BYTES = static_cast<uint16_t>(WORK_BUFFER_PARAGRAPHS << 4);
// Whole screen rows the WorkBuffer holds: 102 (16,320 bytes).
constexpr int16_t WORK_BUFFER_ROWS = 102;

// Copies the rectangle, widened to whole bytes and cut to the screen and to
// what the WorkBuffer holds, to the start of the WorkBuffer. Always
// replaces the saved region (an empty one when nothing could be saved).
void SaveRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Writes the saved region back once; later calls do nothing until the next
// SaveRegion. Writes whatever the WorkBuffer holds by then.
void RestoreRegion();

// Copies rowCount screen rows from firstRow on into the WorkBuffer, 160
// bytes each (rows off the screen are zero), and writes the WorkBuffer's
// address and the row length into the host's descriptor.
void CopyRows(int16_t firstRow, int16_t rowCount, uint16_t descriptorSegment, uint16_t descriptorOffset);

}  // namespace wy700

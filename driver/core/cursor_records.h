// The records the cursor and the screen-buffer operations keep in the
// DriverState between calls.
#pragma once

#include <stdint.h>

namespace wy700 {

constexpr int ARROW_ROWS = 15;
constexpr int ARROW_MAX_BYTES_PER_ROW = 2;

// Where the arrow was drawn and the frame-buffer bytes it covered, so that
// erasing it gives back exactly what lay underneath.
struct ArrowSave {
  uint16_t address = 0;     // frame-buffer offset of the byte under the tip
  uint8_t bytesPerRow = 0;  // 1 when the tip is byte-aligned, else 2
  uint8_t rows = 0;         // rows drawn, 1..15 (cut at the bottom edge)
  uint8_t saved[ARROW_ROWS * ARROW_MAX_BYTES_PER_ROW] = {};  // row by row, left byte first
};

// The rectangle SaveRegion copied to the start of the WorkBuffer, rows
// packed without gaps. rows 0 is an empty region.
struct RegionSave {
  uint16_t address = 0;      // frame-buffer offset of the top-left byte
  uint16_t bytesPerRow = 0;  // 1..160
  uint16_t rows = 0;
};

}  // namespace wy700

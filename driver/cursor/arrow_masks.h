// The arrow cursor's two masks, one byte per row from the tip down, bit 7
// the leftmost pixel. A pixel under the arrow becomes
// (old AND ArrowAndMask) OR ArrowOrMask.
#pragma once

#include <stdint.h>

#include "cursor/cursor_records.h"

namespace wy700 {

struct ArrowMask {
  uint8_t row[ARROW_ROWS];
};

extern const ArrowMask ArrowAndMask;
extern const ArrowMask ArrowOrMask;

// The same masks placed at pixel offset b (1..7) of the two bytes a row
// then straddles: pixels outside the arrow have AND 1 and OR 0 there, so
// they keep their value.
struct ArrowPlacedRow {
  uint8_t keepLeft, inkLeft;    // AND and OR mask of the left byte
  uint8_t keepRight, inkRight;  // and of the right byte
};
struct ArrowPlacedMasks {
  ArrowPlacedRow row[7][ARROW_ROWS];  // [b - 1][row]
};
extern const ArrowPlacedMasks ArrowShifted;

}  // namespace wy700

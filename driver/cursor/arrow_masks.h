// The arrow cursor's two masks, one byte per row from the tip down, bit 7
// the leftmost pixel. A pixel under the arrow becomes
// (old AND ArrowAndMask) OR ArrowOrMask.
#pragma once

#include <stdint.h>

#include "core/cursor_records.h"

namespace wy700 {

struct ArrowMask {
  uint8_t row[ARROW_ROWS];
};

extern const ArrowMask ArrowAndMask;
extern const ArrowMask ArrowOrMask;

}  // namespace wy700

// The arrow cursor's masks, a pair of bytes per row from the tip down, bit 7
// the leftmost pixel: `keep` (1 where the pixel stays) and `ink` (1 where it
// is set). A pixel under the arrow becomes (old AND keep) OR ink.
#pragma once

#include <stdint.h>

#include "core/cursor_records.h"

namespace wy700 {

struct ArrowRowMasks {
  uint8_t keep;
  uint8_t ink;
};

struct ArrowMasks {
  ArrowRowMasks row[ARROW_ROWS];
};

extern const ArrowMasks ArrowMask;

}  // namespace wy700

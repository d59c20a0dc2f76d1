/*
 * Defines a four-byte table: two all-ones bytes, then two zero bytes.
 */
#include "raster/line_writers.h"

namespace wy700 {

const uint8_t DASH_PATTERN[4] = {0xFF, 0xFF, 0x00, 0x00};

}  // namespace wy700

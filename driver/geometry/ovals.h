// Circles and obrounds, outlined or filled.
#pragma once

#include <stdint.h>

#include "geometry/span_table.h"

namespace wy700 {

// The oval centred on (x, y): circle when rx = ry, wide obround when
// rx > ry, tall otherwise; radii are unsigned. Nothing is drawn when a
// radius is 0 or the bounding box misses the window. The current position
// is left where the shape's last line left it. OVAL_ON_SCREEN is a filled
// oval whose caller knows that its radii are not 0 and that it lies wholly
// in the window: the window tests are skipped, the rest is as filled.
enum OvalFill : uint8_t { OVAL_OUTLINE, OVAL_FILLED, OVAL_ON_SCREEN };
void Oval(int32_t x, int32_t y, uint16_t rx, uint16_t ry, uint8_t fill);

// The rows of the filled circle of radius r centred on (x, y) recorded into
// `table` (the ends of every row that lies in the clip window).
void RecordFilledCircle(const SpanTable& table, int32_t x, int32_t y, uint16_t r);

}  // namespace wy700

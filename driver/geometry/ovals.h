// Circles and obrounds, outlined or filled.
#pragma once

#include <stdint.h>

#include "geometry/span_table.h"

namespace wy700 {

// The oval centred on (x, y): circle when rx = ry, wide obround when
// rx > ry, tall otherwise; radii are unsigned. Nothing is drawn when a
// radius is 0 or the bounding box misses the window. The current position
// is left where the shape's last line left it.
void Oval(int32_t x, int32_t y, uint16_t rx, uint16_t ry, bool filled);

// A filled circle of radius r >= 1 at a trace's end, which leaves the
// current position to the trace. At zoom 1 the trace may know that the
// circle lies wholly in the window and on the screen (onScreen): its rows
// then go straight to the device; otherwise it is the filled Oval.
void FillRoundEnd(int32_t x, int32_t y, uint16_t r, bool onScreen);

// The rows of the filled circle of radius r centred on (x, y) recorded into
// `table` (the ends of every row that lies in the clip window).
void RecordFilledCircle(const SpanTable& table, int32_t x, int32_t y, uint16_t r);

}  // namespace wy700

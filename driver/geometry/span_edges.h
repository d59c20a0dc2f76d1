// Straight edges into the SpanTable: every pixel the line writer draws
// between two points, recorded row by row, each row widened once to the
// edge's pixels on it. The cost follows the table's rows, not the edge's
// length.
#pragma once

#include <stdint.h>

#include "geometry/span_table.h"

namespace wy700 {

struct SpanPoint {
  int32_t x, y;
};

// A second edge, the first moved by dx columns and dy rows (none when off:
// dx and dy are 0).
struct SpanTwin {
  int16_t dx, dy;
};

// Records the edge from a to b (both ends included) into the table's rows;
// x is held near the window (HoldNearWindow). An edge longer than 65,535
// on either axis is not recorded. A twin must lie, as the edge, wholly on
// the table's rows and between the held columns; it is recorded with the
// edge when the edge is walked directly and shallow, which the result
// tells.
bool RecordSpanEdge(const SpanTable& table, SpanPoint a, SpanPoint b, SpanTwin twin = {0, 0});

}  // namespace wy700

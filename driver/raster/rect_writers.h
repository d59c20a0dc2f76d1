// Device-coordinate rectangle writers.
//
// One algorithm, one copy, three inks: each row is a masked first byte,
// whole bytes and a masked last byte; rows that span the whole screen
// width are one block. The rectangle is cut to the device at entry, so
// nothing outside the frame buffer is ever written whatever the caller
// passes.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace wy700 {

// Writes device pixels x1..x2 of rows y1..y2 (both corners included) in
// `op`: Clear (ClearRect), Xor (InvertRect, and FillRect in XOR mode), Or
// (FillRect in OR mode) or, in the image, Mode (FillRect in either mode).
// The ink is picked once for each part of a row, never per byte.
void writeDeviceRect(platform::FbOp op, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace wy700

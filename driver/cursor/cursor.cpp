// UpdateCursor and SetCursorStyle: erase first, then draw at the new point.
#include "cursor/cursor.h"

#include "cursor/arrow.h"
#include "core/cursor_records.h"
#include "geometry/pipeline.h"
#include "geometry/rect_ops.h"
#include "core/slot_args.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

constexpr int16_t ARROW_WIDTH = 8;

// a + b held to the 16-bit range, so an arm near the end of the coordinate
// range is cut there instead of wrapping to the other end.
int16_t heldSum(int16_t a, int16_t b) {
  int16_t v;
  if (!__builtin_add_overflow(a, b, &v)) return v;
  return b < 0 ? INT16_MIN : INT16_MAX;
}

// The two bars through (x, y), inverted: drawing and erasing are the same
// call. The centre pixel lies on both bars and keeps its value.
void DrawCrosshair(int16_t x, int16_t y, int16_t size) {
  if (size <= 0) return;
  const int16_t back = static_cast<int16_t>(-size);
  InvertRect(x, heldSum(y, back), x, heldSum(y, size));
  InvertRect(heldSum(x, back), y, heldSum(x, size), y);
}

// Shows the arrow with its tip at logical (x, y) when the whole width fits
// on the screen; rows below the bottom edge are cut. Returns whether it
// was drawn. Only the window's minimum corner applies: the arrow may stand
// right of or below the clip window.
bool ShowArrow(int16_t x, int16_t y) {
  if (x < state.clipXMin || y < state.clipYMin) return false;
  // Offsets from the minimum corner are 0..65535; the mapping never reads
  // outside the ZoomTable and holds results past the screen at 32767.
  const int16_t deviceX = toDevice(static_cast<uint16_t>(x - state.clipXMin), state.originX);
  const int16_t deviceY = toDevice(static_cast<uint16_t>(y - state.clipYMin), state.originY);
  if (deviceX < 0 || deviceX > MAX_X - (ARROW_WIDTH - 1)) return false;
  if (deviceY < 0 || deviceY > MAX_Y) return false;
  const int16_t left = static_cast<int16_t>(MAX_Y - deviceY + 1);
  const uint8_t rows = static_cast<uint8_t>(left < ARROW_ROWS ? left : ARROW_ROWS);
  DrawArrow(rows, deviceX, deviceY);
  return true;
}

}  // namespace

void UpdateCursor(uint8_t show, int16_t x, int16_t y) {
  const bool crosshair = state.cursorStyle != 0;
  if (state.cursorShown != 0) {
    if (crosshair)
      DrawCrosshair(state.cursorX, state.cursorY, state.crossSize);
    else
      EraseArrow();
    state.cursorShown = 0;
  }
  if (show == 0) return;
  if (crosshair) {
    state.cursorX = x;
    state.cursorY = y;
    DrawCrosshair(x, y, state.crossSize);
    state.cursorShown = 1;
    return;
  }
  if (ShowArrow(x, y)) state.cursorShown = 1;
}

void SetCursorStyle(uint8_t style, int16_t size) {
  UpdateCursor(0, 0, 0);
  state.cursorStyle = style;
  state.crossSize = size;
}

uint32_t opUpdateCursor(const uint16_t* args) {
  UpdateCursor(argByte(args, 0), argInt(args, 1), argInt(args, 2));
  return 0;
}

uint32_t opSetCursorStyle(const uint16_t* args) {
  SetCursorStyle(argByte(args, 0), argInt(args, 1));
  return 0;
}

}  // namespace wy700

// DrawBitmap: clipping in logical units, the device position, and one
// BlitRows call for the visible part of the image.
//
// The cuts are computed in device pixels with 32-bit arithmetic: an image
// W pixels wide starting at logical x keeps (clipXMax - x + 1) div zoom of
// them before the right edge, and loses ceil((clipXMin - x) / zoom) at the
// left. This equals the logical rule (x + 8 * rowBytes * zoom against the
// window) without ever forming that product, which 32 bits cannot hold.
#include "raster/bitmap.h"

#include "geometry/pipeline.h"
#include "raster/bitmap_transform.h"
#include "raster/blit_writer.h"
#include "raster/raster_mode.h"

namespace wy700 {

namespace {

// Device pixels lost before the window edge: ceil(v / z) of an overhang v.
int32_t cutBefore(int32_t v, int32_t z) { return v <= 0 ? 0 : (v + z - 1) / z; }

// Device pixels of `size` lost past the window edge, `room` logical units
// after the image's start.
int32_t cutPast(int32_t size, int32_t room, int32_t z) {
  const int32_t fit = room > 0 ? room / z : 0;
  return size > fit ? size - fit : 0;
}

// What remains to draw: rows of n bytes, `skip` bytes into the image, the
// first at device (x, y).
struct Visible {
  uint32_t skip;
  int32_t rows, n;
  int32_t x, y;
};

// A window the screen cannot show may put the image far off the device.
// Source rows above row 0 and below row 399, and bytes that lie wholly
// left or right of the screen, are dropped here, so what BlitRows gets
// fits its 16-bit coordinates and starts within a byte of the screen.
bool cutToDevice(Visible& v, int32_t rowBytes) {
  if (v.y < 0) {
    const int32_t above = -v.y;
    if (above >= v.rows) return false;
    v.skip += static_cast<uint32_t>(rowBytes) * above;
    v.rows -= above;
    v.y = 0;
  }
  if (v.y > MAX_Y) return false;
  if (v.y + v.rows - 1 > MAX_Y) v.rows = MAX_Y + 1 - v.y;
  if (v.x < -7) {
    const int32_t left = -v.x / 8;
    if (left >= v.n) return false;
    v.skip += static_cast<uint32_t>(left);
    v.n -= left;
    v.x += 8 * left;
  }
  if (v.x > MAX_X) return false;
  const int32_t onScreen = (MAX_X - v.x) / 8 + 1;
  if (v.n > onScreen) v.n = onScreen;
  return true;
}

}  // namespace

void DrawBitmap(FarArg bitmap, int16_t height, int16_t rowBytes, int16_t deltaX, int16_t deltaY,
                int16_t srcMaxX, int16_t srcMaxY, uint8_t mode) {
  MoveRel(deltaX, deltaY);
  if (height <= 0 || rowBytes <= 0 || clipWindowInverted()) return;
  const int32_t z = state.zoom;
  const int32_t x = state.curX;
  const int32_t y = state.curY;
  const int32_t width = 8 * static_cast<int32_t>(rowBytes);

  const int32_t cutLeft = cutBefore(state.clipXMin - x, z);
  const int32_t cutRight = cutPast(width, state.clipXMax - x + 1, z);
  const int32_t cutTop = cutBefore(state.clipYMin - y, z);
  const int32_t cutBottom = cutPast(height, state.clipYMax - y + 1, z);
  // Horizontal clipping drops every byte column the window does not hold whole.
  const int32_t leftBytes = (cutLeft + 7) / 8;
  const int32_t rightBytes = (cutRight + 7) / 8;

  Visible v;
  v.n = rowBytes - leftBytes - rightBytes;
  v.rows = height - cutTop - cutBottom;
  if (v.n <= 0 || v.rows <= 0) return;
  v.skip = static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(cutTop) + static_cast<uint32_t>(leftBytes);
  // map(d) + origin, the division truncated toward zero for an image that
  // starts before the window.
  v.x = (x - state.clipXMin) / z + state.originX + 8 * leftBytes;
  v.y = (y - state.clipYMin) / z + state.originY + cutTop;
  if (!cutToDevice(v, rowBytes)) return;

  BitmapRows source{bitmap.segment, bitmap.offset, static_cast<uint16_t>(rowBytes)};
  if (mode != 0) {
    // Read only inside the WorkBuffer, whatever rowBytes and height say.
    if (static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height) > BuiltImageRoom(mode)) return;
    BuiltImage built;
    if (!TransformBitmap(bitmap, srcMaxX, srcMaxY, mode, built)) return;
    source.segment = built.segment;
    source.offset = built.offset;
  }
  source.offset = static_cast<uint16_t>(source.offset + v.skip);
  BlitRows(source, static_cast<uint16_t>(v.rows), static_cast<uint16_t>(v.n), static_cast<int16_t>(v.x),
           static_cast<int16_t>(v.y));
}

// Arguments: bitmap (far), height, rowBytes, deltaX, deltaY, srcMaxX,
// srcMaxY, mode (low byte).
uint32_t opDrawBitmap(const uint16_t* args) {
  DrawBitmap(argFar(args, 0), argInt(args, 2), argInt(args, 3), argInt(args, 4), argInt(args, 5),
             argInt(args, 6), argInt(args, 7), argByte(args, 8));
  return 0;
}

}  // namespace wy700

// DrawBitmap: clipping in logical units, the device position, and one
// BlitRows call for the visible part of the image.
//
// Both axes are cut by one routine: across in byte columns of 8 device
// pixels, down in rows. An image starting at logical s keeps the units
// that lie wholly inside the window: it loses ceil(ceil((min - s) / zoom)
// / unit) of them before the window's near edge and keeps at most
// floor(floor((max - s + 1) / zoom) / unit) from its start, which equals
// the logical rule (s + unit * count * zoom against the window) without
// ever forming that product, which 32 bits cannot hold.
#include "bitmap/draw_bitmap.h"

#include "bitmap/bitmap_transform.h"
#include "geometry/pipeline.h"
#include "raster/blit_writer.h"

namespace wy700 {

namespace {

// What one axis keeps: units `skip` (modulo 65,536) up to `skip + count`
// of the image, the first at device pixel `device`.
struct AxisCut {
  uint16_t skip;
  uint16_t count;
  int16_t device;
};

// Cuts `size` units of the image to the window and then to the screen
// (`down`: rows of one pixel, otherwise bytes of eight). Returns false when
// none is left: for a size of 0 or less, and for a window whose minimum
// lies above its maximum on this axis (the units before the window then
// reach past those that fit). A window the screen cannot show may put the image far off
// the device; what is left starts within a byte of the screen and ends on
// it, so the blit gets 16-bit coordinates.
__attribute__((noinline)) bool cutAxis(bool down, int16_t units, AxisCut& cut) {
  if (units <= 0) return false;
  const uint16_t size = static_cast<uint16_t>(units);
  const int16_t at = down ? state.curY : state.curX;
  const int16_t min = down ? state.clipYMin : state.clipXMin;
  const int16_t max = down ? state.clipYMax : state.clipXMax;
  const int16_t origin = down ? state.originY : state.originX;
  const int16_t last = down ? MAX_Y : MAX_X;
  const uint8_t shift = down ? 0 : 3;
  const uint16_t z = state.zoom;

  // How far the start lies from the window minimum fits 16 bits unsigned
  // once its sign is known (both are 16-bit values).
  const bool early = at < min;
  const uint16_t gap = static_cast<uint16_t>(early ? min - at : at - min);
  const uint16_t mapped = static_cast<uint16_t>(gap / z);
  // ceil(gap / zoom) - 1 = (gap - 1) div zoom.
  uint16_t first = 0;  // units before the window
  if (early) first = static_cast<uint16_t>((static_cast<uint16_t>(mapped - (gap % z == 0)) >> shift) + 1);
  if (at > max) return false;
  // max - s + 1 may be 65,536.
  const uint32_t fit = (static_cast<uint32_t>(static_cast<uint16_t>(max - at)) + 1) / z >> shift;
  const uint16_t end = fit < size ? static_cast<uint16_t>(fit) : size;
  if (end <= first) return false;
  uint16_t count = static_cast<uint16_t>(end - first);

  // map(s - min) + origin, truncated toward zero for a start before the
  // window, plus the units cut.
  int32_t device = static_cast<int32_t>(early ? -mapped : mapped) + origin + (static_cast<int32_t>(first) << shift);
  if (device < 0) {
    // Whole units left of or above the screen.
    const uint32_t off = static_cast<uint32_t>(-device) >> shift;
    if (off >= count) return false;
    first = static_cast<uint16_t>(first + off);
    count = static_cast<uint16_t>(count - off);
    device += static_cast<int32_t>(off << shift);
  }
  if (device > last) return false;
  const uint16_t onScreen = static_cast<uint16_t>((static_cast<uint16_t>(last - device) >> shift) + 1);
  cut.skip = first;
  cut.count = count < onScreen ? count : onScreen;
  cut.device = static_cast<int16_t>(device);
  return true;
}

}  // namespace

void DrawBitmap(FarArg bitmap, int16_t height, int16_t rowBytes, int16_t deltaX, int16_t deltaY,
                int16_t srcMaxX, int16_t srcMaxY, uint8_t mode) {
  MoveRel(deltaX, deltaY);
  AxisCut across, down;
  if (!cutAxis(false, rowBytes, across) || !cutAxis(true, height, down)) return;

  BitmapRows source{bitmap.segment, bitmap.offset, static_cast<uint16_t>(rowBytes)};
  if (mode != 0 && !TransformBitmap(source, static_cast<uint16_t>(height), srcMaxX, srcMaxY, mode)) return;
  source.offset = static_cast<uint16_t>(source.offset + static_cast<uint16_t>(rowBytes) * down.skip + across.skip);
  BlitRows(source, down.count, across.count, across.device, down.device);
}

// Arguments: bitmap (far), height, rowBytes, deltaX, deltaY, srcMaxX,
// srcMaxY, mode (low byte).
uint32_t opDrawBitmap(const uint16_t* args) {
  // The far pointer's two words read in place (segment first), which the
  // image compiles to less than a call of argFar.
  const FarArg bitmap{args[0], args[1]};
  DrawBitmap(bitmap, argInt(args, 2), argInt(args, 3), argInt(args, 4), argInt(args, 5),
             argInt(args, 6), argInt(args, 7), argByte(args, 8));
  return 0;
}

}  // namespace wy700

// SaveRegion and RestoreRegion: a screen rectangle, in whole bytes, kept at
// the start of the WorkBuffer while the host shows something over it.
#include "cursor/screen_buffers.h"

#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"
#include "core/slot_args.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

// Copies region `r` between the frame buffer and the start of the
// WorkBuffer, where its rows lie packed.
template <bool ToWorkBuffer>
void copyRegion(const RegionSave& r, uint16_t workBuffer) {
  SelectFrameBuffer();
  if (ToWorkBuffer)
    platform::fbCopyRectToFar(r.address, ROW_BYTES, r.bytesPerRow, r.rows, workBuffer, 0);
  else
    platform::fbCopyRectFromFar(r.address, ROW_BYTES, r.bytesPerRow, r.rows, workBuffer, 0);
}

int16_t atLeast(int16_t v, int16_t low) { return v < low ? low : v; }
int16_t atMost(int16_t v, int16_t high) { return v > high ? high : v; }

}  // namespace

void SaveRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RegionSave& r = state.regionSave;
  state.regionSaved = 0xFF;
  r = RegionSave{};
  const uint16_t workBuffer = state.workBuffer.segment;
  if (workBuffer == 0) return;
  if (x1 > x2 || y1 > y2 || x2 < 0 || x1 > MAX_X || y2 < 0 || y1 > MAX_Y) return;
  x1 = static_cast<int16_t>(atLeast(x1, 0) & ~7);  // down to a whole byte
  y1 = atLeast(y1, 0);
  x2 = atMost(x2, MAX_X);  // the byte holding x2 is the last one copied
  y2 = atMost(y2, MAX_Y);
  r.address = PixelAddress(x1, y1).offset;
  r.bytesPerRow = static_cast<uint16_t>(((x2 - x1) >> 3) + 1);
  r.rows = static_cast<uint16_t>(y2 - y1 + 1);
  const uint16_t rowsThatFit = static_cast<uint16_t>(WORK_BUFFER_BYTES / r.bytesPerRow);
  if (r.rows > rowsThatFit) r.rows = rowsThatFit;
  copyRegion<true>(r, workBuffer);
}

void RestoreRegion() {
  if (state.regionSaved == 0) return;
  state.regionSaved = 0;
  const uint16_t workBuffer = state.workBuffer.segment;
  if (workBuffer == 0) return;
  copyRegion<false>(state.regionSave, workBuffer);
}

uint32_t opSaveRegion(const uint16_t* args) {
  SaveRegion(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3));
  return 0;
}

uint32_t opRestoreRegion(const uint16_t*) {
  RestoreRegion();
  return 0;
}

}  // namespace wy700

// The arrow's save-under writer. Each row's bytes are saved and written
// back combined with the masks (the platform's fbMaskRows): one byte when
// the tip is byte-aligned, else the two bytes the 8-pixel row straddles,
// with the masks moved to the tip's pixel offset as the row is drawn.
#include "cursor/arrow.h"

#include "cursor/arrow_masks.h"
#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"

namespace wy700 {

void DrawArrow(uint8_t rows, int16_t x, int16_t y) {
  const PixelLocation at = PixelAddress(x, y);
  ArrowSave& s = state.arrowSave;
  s.address = at.offset;
  s.rows = rows;
  s.bytesPerRow = at.index == 0 ? 1 : 2;
  SelectFrameBuffer();
  static_assert(sizeof(ArrowRowMasks) == 2, "a row's masks are a keep byte and an ink byte");
  platform::fbMaskRows({at.offset, ROW_BYTES, at.index, rows, reinterpret_cast<const uint8_t*>(ArrowMask.row), s.saved});
}

// The saved bytes lie row after row, as a copy of a rectangle packs them.
void EraseArrow() {
  const ArrowSave& s = state.arrowSave;
  SelectFrameBuffer();
  platform::fbCopyRectFromDriver(s.address, ROW_BYTES, s.bytesPerRow, s.rows, s.saved);
}

}  // namespace wy700

// The arrow's save-under writer. Each row is read, saved and written back
// combined with the masks: one byte when the tip is byte-aligned, else the
// two bytes the 8-pixel row straddles, with the masks moved to the tip's
// pixel offset as the row is drawn.
#include "cursor/arrow.h"

#include "cursor/arrow_masks.h"
#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"

namespace wy700 {

void DrawArrow(uint8_t rows, int16_t x, int16_t y) {
  const PixelLocation at = PixelAddress(x, y);
  SelectFrameBuffer();
  ArrowSave& s = state.arrowSave;
  const uint8_t b = at.index;
  s.address = at.offset;
  s.rows = rows;
  s.bytesPerRow = b == 0 ? 1 : 2;
  uint8_t* saved = s.saved;
  auto put = [&saved](uint16_t off, uint8_t keep, uint8_t ink) {
    const uint8_t old = platform::fbRead(off);
    *saved++ = old;
    platform::fbWrite(off, static_cast<uint8_t>((old & keep) | ink));
  };
  uint16_t rowStart = at.offset;
  for (int r = 0; r < rows; ++r, rowStart = static_cast<uint16_t>(rowStart + ROW_BYTES)) {
    // The row moved b pixels right in a 16-pixel window, the left byte in
    // the high half; the pixels shifted in keep their value (AND 1, OR 0).
    const uint16_t cleared = static_cast<uint16_t>(static_cast<uint8_t>(~ArrowAndMask.row[r]) << 8) >> b;
    const uint16_t ink = static_cast<uint16_t>(ArrowOrMask.row[r] << 8) >> b;
    put(rowStart, static_cast<uint8_t>(~(cleared >> 8)), static_cast<uint8_t>(ink >> 8));
    if (b != 0) put(static_cast<uint16_t>(rowStart + 1), static_cast<uint8_t>(~cleared), static_cast<uint8_t>(ink));
  }
}

// The saved bytes lie row after row, as a copy of a rectangle packs them.
void EraseArrow() {
  const ArrowSave& s = state.arrowSave;
  SelectFrameBuffer();
  platform::fbCopyRectFromDriver(s.address, ROW_BYTES, s.bytesPerRow, s.rows, s.saved);
}

}  // namespace wy700

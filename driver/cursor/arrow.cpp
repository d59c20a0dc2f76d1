// The arrow's save-under writer. Each row is read, saved and written back
// combined with the masks: one byte when the tip is byte-aligned, else the
// two bytes the 8-pixel row straddles, with the masks the compiler placed
// for that pixel offset. The two placements are two row types, chosen once
// per arrow.
#include "cursor/arrow.h"

#include "cursor/arrow_masks.h"
#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"

namespace wy700 {

namespace {

struct AlignedRow {
  static constexpr uint8_t bytes = 1;
  static void put(uint16_t off, int r, uint8_t, uint8_t*& saved) {
    const uint8_t old = platform::fbRead(off);
    *saved++ = old;
    platform::fbWrite(off, static_cast<uint8_t>((old & ArrowAndMask.row[r]) | ArrowOrMask.row[r]));
  }
};

struct ShiftedRow {
  static constexpr uint8_t bytes = 2;
  static void put(uint16_t off, int r, uint8_t b, uint8_t*& saved) {
    const ArrowPlacedRow& m = ArrowShifted.row[b - 1][r];
    const uint16_t right = static_cast<uint16_t>(off + 1);
    const uint8_t oldLeft = platform::fbRead(off);
    const uint8_t oldRight = platform::fbRead(right);
    *saved++ = oldLeft;
    *saved++ = oldRight;
    platform::fbWrite(off, static_cast<uint8_t>((oldLeft & m.keepLeft) | m.inkLeft));
    platform::fbWrite(right, static_cast<uint8_t>((oldRight & m.keepRight) | m.inkRight));
  }
};

template <class Row>
void drawRows(PixelLocation at, uint8_t rows) {
  ArrowSave& s = state.arrowSave;
  s.address = at.offset;
  s.rows = rows;
  s.bytesPerRow = Row::bytes;
  uint16_t off = at.offset;
  uint8_t* saved = s.saved;
  for (int r = 0; r < rows; ++r) {
    Row::put(off, r, at.index, saved);
    off = static_cast<uint16_t>(off + ROW_BYTES);
  }
}

}  // namespace

void DrawArrow(uint8_t rows, int16_t x, int16_t y) {
  const PixelLocation at = PixelAddress(x, y);
  SelectFrameBuffer();
  if (at.index == 0)
    drawRows<AlignedRow>(at, rows);
  else
    drawRows<ShiftedRow>(at, rows);
}

void EraseArrow() {
  const ArrowSave& s = state.arrowSave;
  SelectFrameBuffer();
  uint16_t rowStart = s.address;
  const uint8_t* saved = s.saved;
  for (int r = 0; r < s.rows; ++r) {
    for (int i = 0; i < s.bytesPerRow; ++i) platform::fbWrite(static_cast<uint16_t>(rowStart + i), *saved++);
    rowStart = static_cast<uint16_t>(rowStart + ROW_BYTES);
  }
}

}  // namespace wy700

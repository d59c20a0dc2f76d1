// The arrow's save-under writer: one byte per row when the tip is
// byte-aligned, else the two bytes the 8-pixel row straddles, each read,
// saved and written back combined with the masks shifted into place.
#include "cursor/arrow.h"

#include "cursor/arrow_masks.h"
#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"

namespace wy700 {

namespace {

// The masks of one arrow row placed at pixel offset b (1..7) of a 16-pixel
// window of two bytes, the left byte in the high half. Pixels outside the
// arrow keep their value: AND bits 1, OR bits 0 there.
struct PlacedRow {
  uint16_t keep;  // AND mask
  uint16_t ink;   // OR mask
};

inline PlacedRow placeRow(int r, uint8_t b) {
  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint8_t>(~ArrowAndMask.row[r]) << 8);
  return {static_cast<uint16_t>(~(cleared >> b)),
          static_cast<uint16_t>(static_cast<uint16_t>(ArrowOrMask.row[r] << 8) >> b)};
}

}  // namespace

void DrawArrow(uint8_t rows, int16_t x, int16_t y) {
  ArrowSave& s = state.arrowSave;
  const PixelLocation at = PixelAddress(x, y);
  s.address = at.offset;
  s.rows = rows;
  s.bytesPerRow = at.index == 0 ? 1 : 2;
  SelectFrameBuffer();
  uint16_t off = at.offset;
  uint8_t* saved = s.saved;
  if (at.index == 0) {
    for (int r = 0; r < rows; ++r) {
      const uint8_t old = platform::fbRead(off);
      *saved++ = old;
      platform::fbWrite(off, static_cast<uint8_t>((old & ArrowAndMask.row[r]) | ArrowOrMask.row[r]));
      off = static_cast<uint16_t>(off + ROW_BYTES);
    }
    return;
  }
  for (int r = 0; r < rows; ++r) {
    const PlacedRow m = placeRow(r, at.index);
    const uint16_t right = static_cast<uint16_t>(off + 1);
    const uint8_t oldLeft = platform::fbRead(off);
    const uint8_t oldRight = platform::fbRead(right);
    *saved++ = oldLeft;
    *saved++ = oldRight;
    platform::fbWrite(off, static_cast<uint8_t>((oldLeft & (m.keep >> 8)) | (m.ink >> 8)));
    platform::fbWrite(right, static_cast<uint8_t>((oldRight & m.keep) | m.ink));
    off = static_cast<uint16_t>(off + ROW_BYTES);
  }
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

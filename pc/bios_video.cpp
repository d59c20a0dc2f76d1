#include "pc/bios_video.h"

namespace pc {

namespace {
constexpr uint16_t kBlankCell = 0x0720;
// Display memory a text mode clears: 4 KB monochrome, 16 KB colour.
uint16_t textBytes(uint8_t mode) { return mode == 7 ? 0x1000 : 0x4000; }
}  // namespace

void BiosVideo::readState(uint8_t& mode, uint8_t& columns, uint8_t& page) const {
  mode = state_.mode;
  columns = state_.mode <= 1 ? 40 : 80;
  page = state_.page;
}

void BiosVideo::setMode(uint8_t mode) {
  const uint8_t m = mode & 0x7F;  // bit 7 asks to keep the display memory
  state_.mode = m;
  state_.page = 0;
  state_.cursor = {};
  state_.textDisplayed = m <= 3 || m == 7;
  if (state_.textDisplayed && (mode & 0x80) == 0) {
    const uint16_t seg = textSegment(m);
    for (uint16_t off = 0; off < textBytes(m); off += 2) memory_.write16(seg, off, kBlankCell);
  }
}

void BiosVideo::selectPage(uint8_t page) {
  if (page < state_.cursor.size()) state_.page = page;
}

void BiosVideo::setCursor(uint8_t page, uint8_t row, uint8_t column) {
  if (page < state_.cursor.size()) state_.cursor[page] = {row, column};
}

}  // namespace pc

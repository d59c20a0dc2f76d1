// BIOS video state of the simulated PC: mode, active page and a cursor per
// page. Setting a text mode restores the text display and clears it.
#pragma once

#include <array>
#include <cstdint>

#include "pc/memory.h"

namespace pc {

struct CursorPosition {
  uint8_t row = 0;
  uint8_t column = 0;
  bool operator==(const CursorPosition&) const = default;
};

struct VideoState {
  uint8_t mode = 7;  // monochrome 80 x 25 text
  uint8_t page = 0;
  std::array<CursorPosition, 8> cursor{};
  bool textDisplayed = true;  // false once the board is in its bitmap mode
  bool operator==(const VideoState&) const = default;
};

class BiosVideo {
 public:
  explicit BiosVideo(Memory& memory) : memory_(memory) {}

  const VideoState& state() const { return state_; }
  VideoState& state() { return state_; }

  // 0Fh: mode, columns, active page.
  void readState(uint8_t& mode, uint8_t& columns, uint8_t& page) const;
  void setMode(uint8_t mode);                                  // 00h
  void selectPage(uint8_t page);                               // 05h
  void setCursor(uint8_t page, uint8_t row, uint8_t column);  // 02h

  // Segment of the text buffer of a text mode (0xB000 for mode 7).
  static uint16_t textSegment(uint8_t mode) { return mode == 7 ? 0xB000 : 0xB800; }

 private:
  Memory& memory_;
  VideoState state_;
};

}  // namespace pc

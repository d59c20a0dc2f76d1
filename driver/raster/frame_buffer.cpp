#include "raster/frame_buffer.h"

#include "platform/platform.h"
#include "raster/pixel.h"

namespace wy700 {

namespace {
constexpr RowOffsets makeRowTable() {
  RowOffsets t{};
  for (int y = 0; y < 400; ++y) t.offset[y] = static_cast<uint16_t>(y * ROW_BYTES);
  return t;
}
}  // namespace

// Computed by the compiler: the image holds the finished table.
constexpr RowOffsets RowTable = makeRowTable();

const uint8_t LeftMask[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const uint8_t RightMask[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
const uint8_t BitMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

}  // namespace wy700

#include "raster/bitmap_transform.h"

#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "shell/display.h"
#include "shell/driver_state.h"

namespace wy700 {

namespace {

constexpr uint8_t FLIP = 4;
constexpr uint8_t COUNTERCLOCKWISE = 1;
constexpr uint8_t CLOCKWISE = 3;
constexpr uint16_t WORK_BUFFER_BYTES = WORK_BUFFER_PARAGRAPHS * 16;
constexpr uint32_t TURN_AREA_LIMIT = 0x10000;  // (A + 9)(B + 9) must stay below

// One source image in far memory: (A div 8 + 1)-byte rows.
struct Source {
  uint16_t segment;
  uint16_t offset;
  uint16_t rowBytes;
};

// Words cleared before a turn is built: a little more than the built image,
// whichever way it lies.
uint16_t clearedWords(uint16_t a, uint16_t b) {
  const uint32_t area = static_cast<uint32_t>(a + 9) * (b + 9);
  return static_cast<uint16_t>((area / 8 + 1) / 2 + 1);
}

// The top-bottom flip: source rows copied in reverse order.
void flipRows(const Source& from, uint16_t rows, const Source& to) {
  uint16_t read = static_cast<uint16_t>(from.offset + static_cast<uint32_t>(from.rowBytes) * (rows - 1));
  uint16_t write = to.offset;
  for (uint16_t r = 0; r < rows; ++r) {
    for (uint16_t k = 0; k < from.rowBytes; ++k)
      platform::farWrite8(to.segment, static_cast<uint16_t>(write + k),
                          platform::farRead8(from.segment, static_cast<uint16_t>(read + k)));
    read = static_cast<uint16_t>(read - from.rowBytes);
    write = static_cast<uint16_t>(write + from.rowBytes);
  }
}

// Where the pixels of one source row go: built pixel (bx, by) of source
// pixel (0, y), and the step to the next source pixel (x + 1, y).
struct RowWalk {
  int16_t bx, by;
  int16_t stepX, stepY;
};

RowWalk rowWalk(uint8_t turn, int16_t a, int16_t b, int16_t y) {
  switch (turn) {
    case COUNTERCLOCKWISE: return {y, a, 0, -1};                         // (y, A - x)
    case CLOCKWISE: return {static_cast<int16_t>(b - y), 0, 0, 1};       // (B - y, x)
    default: return {a, static_cast<int16_t>(b - y), -1, 0};             // (A - x, B - y)
  }
}

// Sets the built image bit by bit into the cleared start of the buffer.
// Bits past column A of the source are not pixels and set nothing.
void buildTurn(const Source& from, uint16_t a, uint16_t b, uint8_t turn, uint16_t segment) {
  const uint16_t builtRowBytes =
      static_cast<uint16_t>(((turn == COUNTERCLOCKWISE || turn == CLOCKWISE) ? b : a) / 8 + 1);
  uint16_t rowStart = from.offset;
  for (uint16_t y = 0; y <= b; ++y) {
    RowWalk w = rowWalk(turn, static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(y));
    uint16_t x = 0;
    for (uint16_t k = 0; k < from.rowBytes; ++k) {
      const uint8_t bits = platform::farRead8(from.segment, static_cast<uint16_t>(rowStart + k));
      for (uint8_t mask = 0x80; mask != 0 && x <= a; mask >>= 1, ++x) {
        if ((bits & mask) != 0) {
          const uint16_t at = static_cast<uint16_t>(w.by * builtRowBytes + (w.bx >> 3));
          platform::farWrite8(segment, at,
                              static_cast<uint8_t>(platform::farRead8(segment, at) | BitMask[w.bx & 7]));
        }
        w.bx = static_cast<int16_t>(w.bx + w.stepX);
        w.by = static_cast<int16_t>(w.by + w.stepY);
      }
    }
    rowStart = static_cast<uint16_t>(rowStart + from.rowBytes);
  }
}

// The turn that follows the flip, or the mode's own turn.
uint8_t turnOf(uint8_t mode) { return (mode & FLIP) != 0 ? static_cast<uint8_t>((mode ^ 2) & 3) : mode; }

}  // namespace

uint16_t BuiltImageRoom(uint8_t mode) {
  if ((mode & FLIP) != 0 && turnOf(mode) == 0)
    return static_cast<uint16_t>(WORK_BUFFER_BYTES - state.workBufferUpper.offset);
  return WORK_BUFFER_BYTES;
}

bool TransformBitmap(FarArg source, int16_t srcMaxX, int16_t srcMaxY, uint8_t mode, BuiltImage& built) {
  const uint16_t segment = state.workBuffer.segment;
  if (segment == 0) return false;
  if (srcMaxX < 0 || srcMaxY < 0 || srcMaxX > TRANSFORM_MAX_COORD || srcMaxY > TRANSFORM_MAX_COORD)
    return false;
  const uint16_t a = static_cast<uint16_t>(srcMaxX);
  const uint16_t b = static_cast<uint16_t>(srcMaxY);
  const bool flip = (mode & FLIP) != 0;
  const uint8_t turn = turnOf(mode);
  const uint16_t rowBytes = static_cast<uint16_t>(a / 8 + 1);
  const uint16_t upper = state.workBufferUpper.offset;

  // Check every limit before the first write.
  if (flip && static_cast<uint32_t>(rowBytes) * (b + 1) > static_cast<uint32_t>(WORK_BUFFER_BYTES - upper)) return false;
  if (turn != 0) {
    if (static_cast<uint32_t>(a + 9) * (b + 9) >= TURN_AREA_LIMIT) return false;
    // After a flip the cleared area must end where the flipped copy starts.
    if (flip && clearedWords(a, b) * 2u > upper) return false;
  }

  Source from{source.segment, source.offset, rowBytes};
  if (flip) {
    const Source copy{segment, upper, rowBytes};
    flipRows(from, static_cast<uint16_t>(b + 1), copy);
    from = copy;
    if (turn == 0) {
      built = {segment, upper};
      return true;
    }
  }
  platform::farFill16(segment, 0, clearedWords(a, b), 0);
  buildTurn(from, a, b, turn, segment);
  built = {segment, 0};
  return true;
}

}  // namespace wy700

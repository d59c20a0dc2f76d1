#include "bitmap/bitmap_transform.h"

#include "platform/platform.h"
#include "shell/display.h"
#include "core/driver_state.h"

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

// The top-bottom flip: source rows copied in reverse order, B - r to r.
void flipRows(const Source& from, uint16_t b, uint16_t segment, uint16_t to) {
  platform::ReversedRows r;
  r.sourceSegment = from.segment;
  r.read = static_cast<uint16_t>(from.offset + b * from.rowBytes);  // source row B
  r.segment = segment;
  r.write = to;
  r.rowBytes = from.rowBytes;
  r.rows = static_cast<uint16_t>(b + 1);
  platform::farFlipRows(r);
}

// Quarter turns, eight source rows at a time: the rows that make one byte
// column of the built image are read a byte column at a time, and each of
// the eight pixel columns in those bytes becomes one whole built byte, the
// top source row in bit 7 (counterclockwise) or the bottom one
// (clockwise). Rows past the source give zero bits, and source bits past
// column A make no built row. The source rows of a block run down
// (counterclockwise) or up from its first row, and those past the source
// are its last ones; pixel column x becomes built row x (clockwise) or
// A - x, so a block's built bytes lie a built row apart.
void buildQuarterTurn(const Source& from, uint16_t a, uint16_t b, bool clockwise, uint16_t segment) {
  const uint16_t builtRowBytes = static_cast<uint16_t>(b / 8 + 1);
  platform::QuarterTurn t;
  t.sourceSegment = from.segment;
  t.segment = segment;
  t.columns = static_cast<uint16_t>(a + 1);
  t.rows = static_cast<uint16_t>(b + 1);
  // Counterclockwise: source rows down from row 0, built rows up from row A.
  t.read = from.offset;
  t.readStep = from.rowBytes;
  t.write = static_cast<uint16_t>(a * builtRowBytes);
  t.writeStep = static_cast<uint16_t>(0 - builtRowBytes);
  if (clockwise) {
    // Source rows up from row B, built rows down from row 0.
    t.read = static_cast<uint16_t>(t.read + b * from.rowBytes);
    t.readStep = static_cast<uint16_t>(0 - from.rowBytes);
    t.write = 0;
    t.writeStep = builtRowBytes;
  }
  platform::farQuarterTurn(t);
}

// The half turn: source row y, its bytes taken last first and
// bit-reversed, is built row B - y shifted left by the unused bits of the
// last byte (7 - A mod 8), which drops the source bits past column A and
// leaves zeros in their place at the end.
void buildHalfTurn(const Source& from, uint16_t a, uint16_t b, uint16_t segment) {
  platform::ReversedRows h;
  h.sourceSegment = from.segment;
  h.read = static_cast<uint16_t>(from.offset + from.rowBytes - 1);  // last byte of source row 0
  h.segment = segment;
  h.write = static_cast<uint16_t>(b * from.rowBytes);  // built row B
  h.rowBytes = from.rowBytes;
  h.rows = static_cast<uint16_t>(b + 1);
  h.shift = static_cast<uint8_t>(1 + (a & 7));
  platform::farHalfTurnRows(h);
}

// The turn that follows the flip, or the mode's own turn.
uint8_t turnOf(uint8_t mode) { return (mode & FLIP) != 0 ? static_cast<uint8_t>((mode ^ 2) & 3) : mode; }

}  // namespace

bool TransformBitmap(BitmapRows& image, uint16_t height, int16_t srcMaxX, int16_t srcMaxY, uint8_t mode) {
  const uint16_t segment = state.workBuffer.segment;
  if (segment == 0) return false;
  if (srcMaxX < 0 || srcMaxY < 0 || srcMaxX > TRANSFORM_MAX_COORD || srcMaxY > TRANSFORM_MAX_COORD)
    return false;
  const uint16_t a = static_cast<uint16_t>(srcMaxX);
  const uint16_t b = static_cast<uint16_t>(srcMaxY);
  const bool flip = (mode & FLIP) != 0;
  const uint8_t turn = turnOf(mode);
  const uint16_t rowBytes = static_cast<uint16_t>(a / 8 + 1);
  // The upper half starts at the same offset in every WorkBuffer.
  constexpr uint16_t upper = WORK_BUFFER_UPPER_OFFSET;
  // stride * height bytes must fit the room: at most room div stride rows.
  const uint16_t room = flip && turn == 0 ? static_cast<uint16_t>(WORK_BUFFER_BYTES - upper) : WORK_BUFFER_BYTES;
  if (height > room / image.stride) return false;

  // Check every limit before the first write.
  if (flip && static_cast<uint32_t>(rowBytes) * (b + 1) > static_cast<uint32_t>(WORK_BUFFER_BYTES - upper)) return false;
  // Words cleared before a turn is built: a little more than the built
  // image, whichever way it lies.
  uint16_t cleared = 0;
  if (turn != 0) {
    const uint32_t area = static_cast<uint32_t>(a + 9) * (b + 9);
    if (area >= TURN_AREA_LIMIT) return false;
    cleared = static_cast<uint16_t>((static_cast<uint16_t>(area) / 8 + 1) / 2 + 1);
    // After a flip the cleared area must end where the flipped copy starts.
    if (flip && cleared * 2u > upper) return false;
  }

  Source from{image.segment, image.offset, rowBytes};
  image.segment = segment;
  if (flip) {
    flipRows(from, b, segment, upper);
    from = {segment, upper, rowBytes};
    if (turn == 0) {
      image.offset = upper;
      return true;
    }
  }
  // The built image overwrites every byte it covers; the clear leaves the
  // rest of the area it would need whichever way it lay zero.
  platform::farFill16(segment, 0, cleared, 0);
  if (turn == COUNTERCLOCKWISE || turn == CLOCKWISE)
    buildQuarterTurn(from, a, b, turn == CLOCKWISE, segment);
  else
    buildHalfTurn(from, a, b, segment);
  image.offset = 0;
  return true;
}

}  // namespace wy700

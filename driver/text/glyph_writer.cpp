#include "text/glyph_writer.h"

#include "raster/pixel.h"

namespace wy700::glyph {

namespace {

// The rows of a cell that lie on the device, the same for every cell of a
// run: glyph byte r goes to device row y - r, and bytes first..first +
// count - 1 land on rows 0..399; `offset` is the row of byte `first`.
struct Rows {
  int16_t first;
  int16_t count;  // 0 or less: no row is on the device
  uint16_t offset;
};

__attribute__((noinline)) Rows rowsOnDevice(int16_t y, int16_t rows) {
  Rows r;
  r.first = y > MAX_Y ? static_cast<int16_t>(y - MAX_Y) : 0;
  const int16_t last = y < rows - 1 ? y : static_cast<int16_t>(rows - 1);
  r.count = static_cast<int16_t>(last - r.first + 1);
  // Looked up only for a row on the device, so RowTable is only ever
  // indexed with rows 0..399.
  r.offset = r.count > 0 ? RowTable.offset[y - r.first] : 0;
  return r;
}

bool columnOnDevice(int16_t column) { return column >= 0 && column <= LAST_COLUMN; }

// What every cell of a run shares.
struct Cells {
  Rows rows;
  Rows bar;
  uint8_t shift;
};

// The one character a single cell is drawn as: its glyph is the first of
// the rows handed to the platform.
constexpr uint8_t FIRST_CODE = FIRST_GLYPH;

// One cell's rows at byte column `column`: a shifted cell with one of its
// two byte columns off the device is written through a copy of the half
// of each byte that is on it, so nothing outside the frame buffer is ever
// addressed.
void writeCell(const uint8_t* bytes, const Rows& r, int16_t column, const Cells& cells, GlyphRun run) {
  if (r.count <= 0) return;
  const uint16_t count = static_cast<uint16_t>(r.count);
  bytes += r.first;
  uint8_t shift = cells.shift;
  uint8_t half[GLYPH_ROWS];
  if (!columnOnDevice(column) || (shift != 0 && column == LAST_COLUMN)) {
    if (shift == 0) return;
    const bool left = columnOnDevice(column);
    if (!left && !columnOnDevice(++column)) return;
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t pair = static_cast<uint16_t>(bytes[i] << 8 >> shift);  // the head, then the tail
      half[i] = static_cast<uint8_t>(left ? pair >> 8 : pair);
    }
    bytes = half;
    shift = 0;
  }
  run(static_cast<uint16_t>(r.offset + column), &FIRST_CODE, 1, bytes, count, shift);
}

// A character's glyph (codes below 0x20 have none) and overbar at any byte
// column, even one off the device: only what lies on it is written.
void writeCharacter(uint8_t character, const Cells& cells, int16_t column, bool glyph, GlyphRun run) {
  const uint8_t code = static_cast<uint8_t>(character & CODE_MASK);
  if (code < FIRST_GLYPH) return;
  if (glyph) writeCell(BitmapFont.glyph[code - FIRST_GLYPH], cells.rows, column, cells, run);
  if ((character & OVERBAR_FLAG) != 0) writeCell(&BAR, cells.bar, column, cells, run);
}

}  // namespace

void putGlyphs(const uint8_t* characters, uint8_t n, int16_t x, int16_t y, GlyphRun run) {
  Cells cells;
  cells.shift = static_cast<uint8_t>(x & 7);
  cells.rows = rowsOnDevice(y, GLYPH_ROWS);
  // A shifted cell's bar lies one row lower than an aligned cell's, and
  // the cell reaches one byte column further right.
  static_assert(SHIFTED_BAR_RISE == ALIGNED_BAR_RISE - 1);
  const int16_t shifted = cells.shift != 0 ? 1 : 0;
  cells.bar = rowsOnDevice(static_cast<int16_t>(y - ALIGNED_BAR_RISE + shifted), 1);
  SelectFrameBuffer();
  // Cells on the device whole (byte columns 0..wholeEnd - 1) go to the
  // platform a run at a time; a run ends after a character with an
  // overbar, drawn here. Each other cell is drawn on its own, where it is
  // on the device: a cell starting just left of x = 0 or reaching past
  // x = 1279 in part, one further off not at all.
  const int16_t wholeEnd = static_cast<int16_t>(LAST_COLUMN + 1 - shifted);
  for (int16_t column = static_cast<int16_t>(x >> 3); n != 0 && column <= LAST_COLUMN;) {
    uint8_t done = 1;
    bool glyph = true;
    if (cells.rows.count > 0 && column >= 0 && column < wholeEnd) {
      const int16_t room = static_cast<int16_t>(wholeEnd - column);
      done = run(static_cast<uint16_t>(cells.rows.offset + column), characters,
                 room < n ? static_cast<uint8_t>(room) : n, BitmapFont.glyph[0] + cells.rows.first,
                 static_cast<uint16_t>(cells.rows.count), cells.shift);
      glyph = false;
    }
    characters += done;
    n = static_cast<uint8_t>(n - done);
    column = static_cast<int16_t>(column + done);
    writeCharacter(characters[-1], cells, static_cast<int16_t>(column - 1), glyph, run);
  }
}

}  // namespace wy700::glyph

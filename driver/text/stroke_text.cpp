#include "text/stroke_text.h"

#include "geometry/lines.h"
#include "geometry/pipeline.h"
#include "raster/raster_mode.h"
#include "core/driver_state.h"
#include "text/bitmap_text.h"
#include "text/stroke_font.h"
#include "text/stroke_writer.h"

namespace wy700 {

namespace {

constexpr uint8_t OVERBAR_FLAG = 0x80;
constexpr uint8_t CODE_MASK = 0x7F;
constexpr uint8_t LAST_BLANK = 0x20;  // one-character strings up to here keep the strokes
constexpr int16_t ADVANCE = 8;        // font units: the cell width
constexpr int16_t LINE_PITCH = 10;    // font units between the rows of vertical text

int16_t scaled(int16_t units, uint16_t scale) { return scaledUnits(units, scale); }

// Size 1 at zoom 1 goes to bitmap text, except a lone blank or control
// character (a symbol keeps its strokes; the bitmap font has no glyph for it).
bool takesBitmapPath(const CountedText& text, uint8_t n, int16_t size) {
  if (size != 1 || state.zoom != 1) return false;
  return !(n == 1 && text.character(0) <= LAST_BLANK);
}

// The index entry for a code; a pending alternate request is used up by
// the first character, whatever its code.
uint8_t glyphEntry(uint8_t code) {
  if (state.altGlyphNext == 0) return code;
  state.altGlyphNext = 0;
  return code < SYMBOL_COUNT ? static_cast<uint8_t>(ALTERNATE_ENTRY_BASE + code) : code;
}

// Runs one glyph program from the current position; it ends at the next
// character's origin.
void runProgram(const StrokeByte* program, uint16_t scale) {
  for (StrokeStep s; nextStroke(program, s);) {
    const int16_t dx = scaled(s.x, scale);
    const int16_t dy = scaled(s.y, scale);
    if (s.penDown) {
      DrawLineRel(dx, dy);
    } else {
      MoveRel(dx, dy);
    }
  }
}

// Where a character's strokes can go straight to the device: at zoom 1,
// when the box every glyph program stays in, scaled and placed at the
// character origin, lies inside the window and on the screen. Then no
// stroke needs clipping, every point maps by one fixed offset, and the
// 16-bit sums of the scaled steps are the points themselves, so the
// strokes are the device lines the clipped path would draw. The origins
// for which that holds form a range on each axis, worked out once per
// string.
struct OriginRange {
  int16_t low;
  int16_t high;  // below low: no origin
  int16_t offset;  // device minus logical
};

OriginRange originRange(int16_t windowMin, int16_t windowMax, int16_t origin, int8_t unitsMin, int8_t unitsMax,
                        uint16_t scale, int16_t deviceMax) {
  // The box must start at or right of both the window's minimum and the
  // device's column (row) 0, and end at or left of both maxima.
  const int32_t shift = static_cast<int32_t>(windowMin) - origin;  // logical at device 0
  const int32_t deviceEnd = shift + deviceMax;
  const int32_t low = (shift > windowMin ? shift : windowMin) - static_cast<int32_t>(scale) * unitsMin;
  const int32_t high = (deviceEnd < windowMax ? deviceEnd : windowMax) - static_cast<int32_t>(scale) * unitsMax;
  OriginRange r{1, 0, static_cast<int16_t>(-shift)};
  // Every origin in the range is a 16-bit value, so low > high never wraps.
  if (low <= high && low >= INT16_MIN && high <= INT16_MAX) {
    r.low = static_cast<int16_t>(low);
    r.high = static_cast<int16_t>(high);
  }
  return r;
}

struct DirectCells {
  OriginRange x;
  OriginRange y;
};

DirectCells directCells(uint16_t scale) {
  DirectCells d;
  d.x = originRange(state.clipXMin, state.clipXMax, state.originX, StrokeFontExtent.minX, StrokeFontExtent.maxX,
                    scale, MAX_X);
  d.y = originRange(state.clipYMin, state.clipYMax, state.originY, StrokeFontExtent.minY, StrokeFontExtent.maxY,
                    scale, MAX_Y);
  if (state.zoom != 1) d.x = {1, 0, 0};
  return d;
}

bool inRange(int16_t v, const OriginRange& r) { return v >= r.low && v <= r.high; }

// Runs one glyph program from the current position straight on the
// device (PutStrokes) and moves the current position to its end.
void runDirect(const StrokeByte* w, uint16_t scale, const DirectCells& d) {
  const uint32_t end = PutStrokes(w, scale, static_cast<int16_t>(state.curX + d.x.offset),
                                  static_cast<int16_t>(state.curY + d.y.offset));
  state.curX = static_cast<int16_t>(static_cast<uint16_t>(end) - d.x.offset);
  state.curY = static_cast<int16_t>(static_cast<uint16_t>(end >> 16) - d.y.offset);
}

void drawCharacters(const CountedText& text, uint8_t n, int16_t size) {
  if (n == 0 || size == 0) return;
  const uint16_t scale = static_cast<uint16_t>(size < 0 ? -size : size);
  // Vertical: each next character starts one line pitch below where the
  // last one started (its program moved the position on by a cell).
  int16_t stepX = 0;
  int16_t stepY = 0;
  if (size < 0) {
    stepX = static_cast<int16_t>(-scaled(ADVANCE, scale));
    stepY = scaled(LINE_PITCH, scale);
  }
  const DirectCells direct = directCells(scale);
  for (uint8_t i = 0; i < n; ++i) {
    const uint8_t c = text.character(i);
    // The overbar first, through the clipped path (the direct test covers
    // the glyphs' box only); its program ends back at the origin.
    if ((c & OVERBAR_FLAG) != 0) runProgram(strokeProgram(STROKE_OVERBAR_ENTRY), scale);
    const StrokeByte* program = strokeProgram(glyphEntry(static_cast<uint8_t>(c & CODE_MASK)));
    if (inRange(state.curX, direct.x) && inRange(state.curY, direct.y))
      runDirect(program, scale, direct);
    else
      runProgram(program, scale);
    MoveRel(stepX, stepY);
  }
}

}  // namespace

bool isAltGlyphMarker(const CountedText& text) {
  return text.count() == 0 && text.character(0) == ALT_GLYPH_MARKER_BYTE;
}

void RenderStrokeString(const CountedText& text, int16_t size) {
  const int16_t startX = state.curX;
  const int16_t startY = state.curY;
  const uint8_t n = text.count();
  if (takesBitmapPath(text, n, size))
    RenderBitmapString(text);
  else
    drawCharacters(text, n, size);
  state.curX = startX;
  state.curY = startY;
  state.altGlyphNext = 0;
}

}  // namespace wy700

// The eight text slots: bitmap or stroke text, of a counted string in host
// memory or a NUL-terminated one copied into the TextBuffer, at a position
// given or moved by. One routine serves every form; each handler names its
// form.
#include "core/driver_state.h"
#include "core/slot_args.h"
#include "geometry/pipeline.h"
#include "text/bitmap_text.h"
#include "text/stroke_text.h"
#include "text/text_buffer.h"

namespace wy700 {

namespace {

enum TextForm : uint8_t {
  RELATIVE = 1,  // (x, y) moves the current position instead of setting it
  C_STRING = 2,  // maxLen first, then a NUL-terminated string
  STROKES = 4,   // stroke text, with a size after (x, y)
};

bool markAltGlyph(const CountedText& text) {
  if (!isAltGlyphMarker(text)) return false;
  state.altGlyphNext = 1;
  return true;
}

// Arguments: [maxLen,] text (far), x, y[, size].
__attribute__((noinline)) uint32_t textCall(const uint16_t* args, uint8_t form) {
  const bool cString = (form & C_STRING) != 0;
  const bool strokes = (form & STROKES) != 0;
  const uint16_t* a = cString ? args + 1 : args;
  const FarArg source = argFar(a, 0);
  CountedText text = CountedText::inHost(source);
  // The counted stroke form takes the marker before it moves anything;
  // its relative form draws the marker as an empty string.
  if (form == STROKES && markAltGlyph(text)) return 0;
  if ((form & RELATIVE) != 0) {
    MoveRel(argInt(a, 2), argInt(a, 3));
  } else {
    state.curX = argInt(a, 2);
    state.curY = argInt(a, 3);
  }
  if (cString) {
    // Bitmap text converts only at zoom 1, where it draws; stroke text
    // converts at any zoom, and an empty string after a conversion that
    // left 0xFF in the buffer's first character reads as the marker.
    if (!strokes && state.zoom != 1) return 0;
    CopyToTextBuffer(argInt(args, 0), source);
    text = CountedText::inTextBuffer();
    if (strokes && markAltGlyph(text)) return 0;
  }
  if (strokes)
    RenderStrokeString(text, argInt(a, 4));
  else
    RenderBitmapString(text);
  return 0;
}

}  // namespace

uint32_t opBitmapText(const uint16_t* args) { return textCall(args, 0); }
uint32_t opBitmapTextRel(const uint16_t* args) { return textCall(args, RELATIVE); }
uint32_t opBitmapTextC(const uint16_t* args) { return textCall(args, C_STRING); }
uint32_t opBitmapTextCRel(const uint16_t* args) { return textCall(args, C_STRING | RELATIVE); }
uint32_t opStrokeText(const uint16_t* args) { return textCall(args, STROKES); }
uint32_t opStrokeTextRel(const uint16_t* args) { return textCall(args, STROKES | RELATIVE); }
uint32_t opStrokeTextC(const uint16_t* args) { return textCall(args, STROKES | C_STRING); }
uint32_t opStrokeTextCRel(const uint16_t* args) { return textCall(args, STROKES | C_STRING | RELATIVE); }

}  // namespace wy700

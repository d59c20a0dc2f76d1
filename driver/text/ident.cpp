// ShowIdent: the driver's identification line at the top left of the
// screen, in device coordinates (no window, origin or zoom).
#include "raster/raster_mode.h"
#include "core/slot_args.h"
#include "shell/image_symbols.h"
#include "text/glyph_writer.h"

namespace wy700 {

namespace {

constexpr int16_t IDENT_BASELINE = 28;  // cells occupy rows 21..28
constexpr int16_t IDENT_ADVANCE = 8;

// Writes `text` up to its terminating byte (0 once bit 7 is cleared) from
// device x, bit 7 of every character cleared; every character advances x,
// drawn or not (CR and LF draw nothing). Returns the x after the last
// character.
int16_t showLine(const char* text, int16_t x) {
  for (; (*text & glyph::CODE_MASK) != 0; ++text, x = static_cast<int16_t>(x + IDENT_ADVANCE)) {
    const uint8_t character = static_cast<uint8_t>(*text & glyph::CODE_MASK);
    PutGlyphs(&character, 1, x, IDENT_BASELINE);
  }
  return x;
}

}  // namespace

uint32_t opShowIdent(const uint16_t*) {
  showLine(VersionString, showLine(DeviceDescription, 0));
  return 0;
}

}  // namespace wy700

#include "raster/raster_mode.h"

#include "platform/platform.h"
#include "raster/blit_writer.h"
#include "raster/ink.h"
#include "raster/line_writers.h"
#include "raster/pixel.h"
#include "raster/rect_writers.h"
#include "core/slot_args.h"
#include "text/glyph_writer.h"
#include "text/stroke_writer.h"

namespace wy700 {

template <class Ink>
constexpr RasterWriters writersFor() {
  return {
      putPixelWith<Ink>,      putPixelFastWith<Ink>, putLineWith<Ink>,
      putDashedLineWith<Ink>, fillRectWith<Ink>,     putGlyphsWith<Ink>,
      blitRowsWith<Ink>,      putStrokesWith<Ink>,
  };
}

constexpr RasterWriters orWriters = writersFor<OrInk>();
constexpr RasterWriters xorWriters = writersFor<XorInk>();

void setRasterMode(RasterMode mode) {
  platform::interruptsOff();
  state.rasterMode = mode;
  state.writers = mode == RasterMode::Xor ? &xorWriters : &orWriters;
  platform::interruptsOn();
}

uint32_t opSetXorMode(const uint16_t*) {
  setRasterMode(RasterMode::Xor);
  return 0;
}

uint32_t opSetOrMode(const uint16_t*) {
  setRasterMode(RasterMode::Or);
  return 0;
}

}  // namespace wy700

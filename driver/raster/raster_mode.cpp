/*
 * Switches drawing between OR and XOR. Each writer set is a constant table instantiated for one
 * ink. The slot handlers go through setRasterMode, which records the mode and selects its writers.
 */
#include "raster/raster_mode.h"

#include "platform/platform.h"
#include "raster/ink.h"
#include "raster/line_writers.h"
#include "raster/pixel.h"
#include "core/slot_args.h"
#include "text/glyph_writer.h"
#include "text/stroke_writer.h"

namespace wy700 {

template <class Ink>
constexpr RasterWriters writersFor() {
  // Filled by position: putPixel and putPixelFast share a signature, as do both line writers, so
  // swapping them would still compile.
  return {
      putPixelWith<Ink>,      putPixelFastWith<Ink>, putLineWith<Ink>,   putDashedLineWith<Ink>,
      putGlyphsWith<Ink>,     putStrokesWith<Ink>,
  };
}

#if defined(WY700_REALMODE)
// One set in the image, for both modes: the mode lies in the instruction
// bytes selectRasterOp rewrites, and state.writers never changes.
constexpr RasterWriters orWriters = writersFor<ModeInk>();
#else
constexpr RasterWriters orWriters = writersFor<OrInk>();
constexpr RasterWriters xorWriters = writersFor<XorInk>();
#endif

void setRasterMode(RasterMode mode) {
  // withRasterInk may read state.rasterMode while other callers use state.writers; masking keeps
  // an interrupt from seeing them disagree.
  platform::interruptsOff();
  state.rasterMode = mode;
#if defined(WY700_REALMODE)
  platform::selectRasterOp(mode == RasterMode::Xor);
#else
  state.writers = mode == RasterMode::Xor ? &xorWriters : &orWriters;
#endif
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

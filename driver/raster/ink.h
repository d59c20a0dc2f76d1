// How a writer that honours the raster mode puts a mask into a frame-buffer
// byte. Writers are templates over one of these, and the raster mode picks
// the instantiation once, when the mode changes.
//
// Every ink has the same members: `apply` one mask to one byte, `fill` a
// run of whole bytes, and `op`, the platform's name for its combination
// (for the line walks and the row spans).
#pragma once

#include "core/driver_state.h"
#include "platform/platform.h"

namespace wy700 {

struct OrInk {
  static constexpr platform::FbOp op = platform::FbOp::Or;
  static void apply(uint16_t off, uint8_t mask) { platform::fbOr(off, mask); }
  // count whole bytes of ink starting at off
  static void fill(uint16_t off, uint16_t count) { platform::fbFill(off, count, 0xFF); }
};

struct XorInk {
  static constexpr platform::FbOp op = platform::FbOp::Xor;
  static void apply(uint16_t off, uint8_t mask) { platform::fbXor(off, mask); }
  static void fill(uint16_t off, uint16_t count) { platform::fbNot(off, count); }
};

#if defined(WY700_REALMODE)
// The image's ink of the current raster mode: OR or XOR by the instruction
// bytes selectRasterOp rewrote when the mode changed, so the image holds one
// copy of each writer instead of an OR and an XOR one.
struct ModeInk {
  static constexpr platform::FbOp op = platform::FbOp::Mode;
  __attribute__((always_inline)) static void apply(uint16_t off, uint8_t mask) { platform::fbMode(off, mask); }
  static void fill(uint16_t off, uint16_t count) {
    if (platform::rasterModeIsXor())
      platform::fbNot(off, count);
    else
      platform::fbFill(off, count, 0xFF);
  }
};
#endif

// Calls f(ink) with the ink of the current raster mode: natively OrInk or
// XorInk (a choice per call, never per pixel), in the image ModeInk.
template <class F>
inline void withRasterInk(F&& f) {
#if defined(WY700_REALMODE)
  f(ModeInk{});
#else
  if (state.rasterMode == RasterMode::Xor)
    f(XorInk{});
  else
    f(OrInk{});
#endif
}

}  // namespace wy700

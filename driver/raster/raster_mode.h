// The OR/XOR raster mode. Each mode has its own set of writers, built from
// the same templates with a different Ink; switching the mode swaps the set,
// so no writer ever tests the mode per pixel.
#pragma once

#include <stdint.h>

#include "core/driver_state.h"

namespace wy700 {

struct RasterWriters {
  void (*putPixel)(int16_t x, int16_t y);
  void (*putPixelFast)(int16_t x, int16_t y);
  void (*putLine)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void (*putDashedLine)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void (*putGlyphs)(const uint8_t* characters, uint8_t n, int16_t x, int16_t y);
  uint32_t (*putStrokes)(const uint8_t* program, uint16_t scale, int16_t x, int16_t y);
};

extern const RasterWriters orWriters;
extern const RasterWriters xorWriters;

// Masks interrupts, switches every honouring writer at once, enables them.
void setRasterMode(RasterMode mode);

// Device-coordinate writers in the current raster mode.
inline void PutPixel(int16_t x, int16_t y) { state.writers->putPixel(x, y); }
inline void PutPixelFast(int16_t x, int16_t y) { state.writers->putPixelFast(x, y); }
inline void PutLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.writers->putLine(x1, y1, x2, y2);
}
inline void PutDashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.writers->putDashedLine(x1, y1, x2, y2);
}
inline void PutGlyphs(const uint8_t* characters, uint8_t n, int16_t x, int16_t y) {
  state.writers->putGlyphs(characters, n, x, y);
}
inline uint32_t PutStrokes(const uint8_t* program, uint16_t scale, int16_t x, int16_t y) {
  return state.writers->putStrokes(program, scale, x, y);
}

}  // namespace wy700

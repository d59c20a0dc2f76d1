// Native implementation of the platform seam: the driver runs as ordinary
// code against a simulated PC (see pc/). Memory accesses go straight into
// the simulated PC's real-mode memory; services are forwarded to it.
#pragma once

#include <stdint.h>
#include <string.h>

#include "platform/platform_types.h"
#include "platform/services.h"

namespace wy700::platform {

// Base of the simulated PC's memory; bound by the native host.
extern uint8_t* nativeMemory;

inline uint32_t linearAddress(uint16_t seg, uint16_t off) {
  return (static_cast<uint32_t>(seg) << 4) + off;
}

inline uint8_t farRead8(uint16_t seg, uint16_t off) {
  return nativeMemory[linearAddress(seg, off)];
}
inline void farWrite8(uint16_t seg, uint16_t off, uint8_t value) {
  nativeMemory[linearAddress(seg, off)] = value;
}
// A word at offset 0xFFFF wraps to offset 0 of the same segment; every
// other word is one little-endian access.
inline uint16_t farRead16(uint16_t seg, uint16_t off) {
  if (off == 0xFFFF) return static_cast<uint16_t>(farRead8(seg, off) | (farRead8(seg, 0) << 8));
  const uint8_t* p = nativeMemory + linearAddress(seg, off);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void farWrite16(uint16_t seg, uint16_t off, uint16_t value) {
  if (off == 0xFFFF) {
    farWrite8(seg, off, static_cast<uint8_t>(value));
    farWrite8(seg, 0, static_cast<uint8_t>(value >> 8));
    return;
  }
  uint8_t* p = nativeMemory + linearAddress(seg, off);
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void farFill16(uint16_t seg, uint16_t off, uint16_t words, uint16_t value) {
  for (uint16_t i = 0; i < words; ++i) {
    farWrite16(seg, off, value);
    off = static_cast<uint16_t>(off + 2);
  }
}

constexpr uint32_t kFrameBufferLinear = 0xA0000;

inline void selectFrameBuffer() {}
inline uint8_t fbRead(uint16_t off) { return nativeMemory[kFrameBufferLinear + off]; }
inline void fbWrite(uint16_t off, uint8_t v) { nativeMemory[kFrameBufferLinear + off] = v; }
inline void fbOr(uint16_t off, uint8_t m) { nativeMemory[kFrameBufferLinear + off] |= m; }
inline void fbXor(uint16_t off, uint8_t m) { nativeMemory[kFrameBufferLinear + off] ^= m; }
inline void fbAnd(uint16_t off, uint8_t m) { nativeMemory[kFrameBufferLinear + off] &= m; }
inline void fbFill(uint16_t off, uint16_t count, uint8_t value) {
  for (uint16_t i = 0; i < count; ++i) fbWrite(static_cast<uint16_t>(off + i), value);
}
inline void fbNot(uint16_t off, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) fbXor(static_cast<uint16_t>(off + i), 0xFF);
}

// Frame-buffer rectangles to and from far memory (screen copies), a row at
// a time; the callers keep every row within its segment.
template <bool ToFar>
inline void fbCopyRect(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                       uint16_t farOff) {
  for (uint16_t r = 0; r < rows; ++r) {
    uint8_t* screen = nativeMemory + kFrameBufferLinear + off;
    uint8_t* far = nativeMemory + linearAddress(seg, farOff);
    memmove(ToFar ? far : screen, ToFar ? screen : far, bytesPerRow);
    off = static_cast<uint16_t>(off + stride);
    farOff = static_cast<uint16_t>(farOff + bytesPerRow);
  }
}
inline void fbCopyRectToFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                            uint16_t farOff) {
  fbCopyRect<true>(off, stride, bytesPerRow, rows, seg, farOff);
}
inline void fbCopyRectFromFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                              uint16_t farOff) {
  fbCopyRect<false>(off, stride, bytesPerRow, rows, seg, farOff);
}

void portOut16(uint16_t port, uint16_t value);
void interruptsOff();
void interruptsOn();
uint16_t codeSegment();
uint16_t dataAreaStart();
uint16_t dataAreaLastByte();

}  // namespace wy700::platform

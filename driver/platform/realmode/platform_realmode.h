// Real-mode implementation of the platform seam, for g++ -m16 (code for a
// 386 or later running in real mode).
//
// While driver code runs, DS = ES = SS = CS = the driver's own segment (the
// entry stubs in image_entry.S set this up), because the compiler's code
// assumes one flat segment. Far accesses therefore never touch ES: host
// memory, the text buffer and the DOS blocks are reached through FS, the
// frame buffer through GS (0xA000). Every offset is a uint16_t zero-extended
// into a 32-bit register, so an effective address never exceeds 0xFFFF (a
// real 386 faults on one that does, in real mode); word accesses that would
// straddle the end of a segment are split into two byte accesses, so that
// the offset wraps as it does in the native build.
#pragma once

#include <stdint.h>

#include "platform/platform_types.h"
#include "platform/services.h"

extern "C" {
// The interrupt helpers sit at fixed offsets of the image (see
// image_entry.S) so that a host can watch them.
void wy700InterruptsOff();
void wy700InterruptsOn();
// Linker-script symbols: start of the paragraph-aligned data area and the
// end of the load module (the driver stack is its last part).
extern char wy700DataStart[];
extern char wy700ImageEnd[];
}

namespace wy700::platform {

namespace realmode {
inline uint32_t ea(uint16_t off) { return off; }  // zero-extended offset
constexpr uint16_t FRAME_BUFFER_SEGMENT = 0xA000;
}  // namespace realmode

// ---- host memory, text buffer, DOS blocks: through FS

inline uint8_t farRead8(uint16_t seg, uint16_t off) {
  uint8_t v;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(seg), "r"(realmode::ea(off)));
  return v;
}

inline void farWrite8(uint16_t seg, uint16_t off, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%1)"
               :
               : "r"(seg), "r"(realmode::ea(off)), "q"(value));
}

inline uint16_t farRead16(uint16_t seg, uint16_t off) {
  if (off == 0xFFFF)
    return static_cast<uint16_t>(farRead8(seg, off) | (farRead8(seg, 0) << 8));
  uint16_t v;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(seg), "r"(realmode::ea(off)));
  return v;
}

inline void farWrite16(uint16_t seg, uint16_t off, uint16_t value) {
  if (off == 0xFFFF) {
    farWrite8(seg, off, static_cast<uint8_t>(value));
    farWrite8(seg, 0, static_cast<uint8_t>(value >> 8));
    return;
  }
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
               :
               : "r"(seg), "r"(realmode::ea(off)), "r"(value));
}

// Offsets wrap within the segment.
void farFill16(uint16_t seg, uint16_t off, uint16_t words, uint16_t value);

// ---- the frame buffer: through GS

inline void selectFrameBuffer() {
  asm volatile("movw %w0, %%gs" : : "r"(realmode::FRAME_BUFFER_SEGMENT));
}

inline uint8_t fbRead(uint16_t off) {
  uint8_t v;
  asm volatile("movb %%gs:(%1), %0" : "=q"(v) : "r"(realmode::ea(off)));
  return v;
}
inline void fbWrite(uint16_t off, uint8_t v) {
  asm volatile("movb %b1, %%gs:(%0)" : : "r"(realmode::ea(off)), "qi"(v));
}
inline void fbOr(uint16_t off, uint8_t m) {
  asm volatile("orb %b1, %%gs:(%0)" : : "r"(realmode::ea(off)), "qi"(m));
}
inline void fbXor(uint16_t off, uint8_t m) {
  asm volatile("xorb %b1, %%gs:(%0)" : : "r"(realmode::ea(off)), "qi"(m));
}
inline void fbAnd(uint16_t off, uint8_t m) {
  asm volatile("andb %b1, %%gs:(%0)" : : "r"(realmode::ea(off)), "qi"(m));
}

// Runs of bytes, written 32 bits at a time where aligned; offsets wrap.
void fbFill(uint16_t off, uint16_t count, uint8_t value);
void fbNot(uint16_t off, uint16_t count);

// Frame-buffer rectangles to and from far memory (screen copies), as
// string moves.
void fbCopyRectToFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                     uint16_t farOff);
void fbCopyRectFromFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                       uint16_t farOff);

// ---- DOS (int 21h) and BIOS video (int 10h): platform/services.h

// ---- ports and the interrupt flag

inline void portOut16(uint16_t port, uint16_t value) {
  asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port));
}

inline void interruptsOff() { wy700InterruptsOff(); }
inline void interruptsOn() { wy700InterruptsOn(); }

// ---- where the driver lives

inline uint16_t codeSegment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

inline uint16_t dataAreaStart() {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wy700DataStart));
}

inline uint16_t dataAreaLastByte() {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wy700ImageEnd) -
                               reinterpret_cast<uintptr_t>(wy700DataStart) - 1);
}

}  // namespace wy700::platform

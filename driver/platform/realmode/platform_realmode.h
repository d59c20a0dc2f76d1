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
// The raster-mode sites (below), gathered by the linker script.
extern const uint8_t wy700ModeSitesStart[];
extern const uint8_t wy700ModeSitesEnd[];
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

// ---- the raster mode in the code
// A writer of the current raster mode exists once in the image. Each of its
// instructions that differs between OR and XOR is a site: the byte at the
// label before it is recorded, with its OR and its XOR value, in the section
// .wy700.modesites (two bytes of offset, the OR byte, the XOR byte), and
// selectRasterOp rewrites every site when the mode changes. The instruction
// bytes as assembled are the OR ones, the mode the driver loads in. A site
// is either the opcode of a register-to-memory OR (08, 09; XOR is 30, 31)
// or the immediate of `movb $0, reg` (1 in XOR mode), which picks the whole
// byte runs of a writer once per run.
#define WY700_MODE_SITE(label, orByte, xorByte)                                                      \
  ".pushsection .wy700.modesites, \"a\"\n\t.word " label "\n\t.byte " orByte ", " xorByte "\n\t.popsection\n\t"

// Rewrites every site for XOR (xorMode) or OR; interrupts are masked by the
// caller. The far return that ends the call empties the prefetch queue.
void selectRasterOp(bool xorMode);

// byte |= m or byte ^= m, as the raster mode says. The offset goes in BX, SI
// or DI, a 16-bit address, so that the site's opcode follows the one GS
// prefix.
__attribute__((always_inline)) inline void fbMode(uint16_t off, uint8_t m) {
  asm volatile(".byte 0x65\n1:\torb %b1, (%w0)\n\t" WY700_MODE_SITE("1b", "0x08", "0x30")
               :
               : "bSD"(off), "q"(m)
               : "memory");
}

// 1 in XOR mode, 0 in OR mode: what a writer's runs of whole bytes ask once
// per run.
inline bool rasterModeIsXor() {
  uint8_t xorMode;
  asm volatile("movb $0, %0\n1:\n\t" WY700_MODE_SITE("1b - 1", "0", "1") : "=q"(xorMode));
  return xorMode != 0;
}

// Runs of bytes inside the frame buffer (the caller keeps off + count <=
// 64,000): string stores with ES loaded for the run and put back; the
// inversions 32 bits at a time.
void fbFill(uint16_t off, uint16_t count, uint8_t value);
void fbNot(uint16_t off, uint16_t count);
// The same run of `count` bytes in each of `rows` rows, `stride` apart
// (fbRowSpans).
void fbFillRows(uint16_t off, uint16_t count, uint16_t rows, uint16_t stride, uint8_t value);
void fbNotRows(uint16_t off, uint16_t count, uint16_t rows, uint16_t stride);

// Walks through the frame buffer (see FbWalkKind): each loop keeps the
// offset in DI, the mask in a byte register and the error term in a
// register, so a pixel costs a handful of instructions. A one-pixel move is
// a mask rotate whose carry steps the offset into the next byte. A Clear
// walk rotates the inverted mask, whose carry is the other way round.
#define WY700_FB_WALK_OUTPUTS "+D"(di), [m] "+q"(mask), "+c"(n), [e] "+r"(e), [p] "+q"(pattern)
#define WY700_FB_WALK_INPUTS [row] "g"(w.rowStep), [straight] "g"(w.straight), [diagonal] "g"(w.diagonal)
// The pieces a walk's loop is made of: the plot (of every pixel, or of those
// whose pattern bit is set), a pixel right or left, a row down, and the
// error step that makes the minor move when the error term passes zero.
#define WY700_WALK_PLOT(plot) plot " %b[m], %%gs:(%%di)\n\t"
// The raster mode's plot: a site (above) whose OR opcode is rewritten.
#define WY700_WALK_MODE_PLOT ".byte 0x65\n9:\torb %b[m], (%%di)\n\t" WY700_MODE_SITE("9b", "0x08", "0x30")
#define WY700_WALK_DASHED_PLOT(plot) "rolb $1, %b[p]\n\tjnc 3f\n\t" WY700_WALK_PLOT(plot) "3:\n\t"
#define WY700_WALK_DASHED_MODE_PLOT "rolb $1, %b[p]\n\tjnc 3f\n\t" WY700_WALK_MODE_PLOT "3:\n\t"
#define WY700_WALK_RIGHT(right) "rorb $1, %b[m]\n\t" right " %%di\n\t"
#define WY700_WALK_LEFT(left) "rolb $1, %b[m]\n\t" left " %%di\n\t"
#define WY700_WALK_DOWN "addw %[row], %%di\n\t"
#define WY700_WALK_ERROR(minor) "addw %[straight], %w[e]\n\tjle 2f\n\t" minor "subw %[diagonal], %w[e]\n2:\n\t"
#define WY700_WALK_LOOP(body)                                                                                   \
  asm volatile("1:\n\t" body "loopl 1b"                                                                         \
               : WY700_FB_WALK_OUTPUTS : WY700_FB_WALK_INPUTS : "cc", "memory");                                \
  return;
#define WY700_FB_WALK(plot, dashed, right, left)                                                                     \
  switch (kind) {                                                                                               \
    case FbWalkKind::Column:                                                                                    \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN)                                                    \
    case FbWalkKind::DiagonalRight:                                                                             \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN WY700_WALK_RIGHT(right))                            \
    case FbWalkKind::DiagonalLeft:                                                                              \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN WY700_WALK_LEFT(left))                              \
    case FbWalkKind::XMajor:                                                                                    \
      WY700_WALK_LOOP(plot WY700_WALK_RIGHT(right) WY700_WALK_ERROR(WY700_WALK_DOWN))          \
    case FbWalkKind::YMajorRight:                                                                               \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN WY700_WALK_ERROR(WY700_WALK_RIGHT(right)))          \
    case FbWalkKind::YMajorLeft:                                                                                \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN WY700_WALK_ERROR(WY700_WALK_LEFT(left)))            \
    case FbWalkKind::DashedXMajor:                                                                              \
      WY700_WALK_LOOP(dashed WY700_WALK_RIGHT(right) WY700_WALK_ERROR(WY700_WALK_DOWN))   \
    case FbWalkKind::DashedYMajorRight:                                                                         \
      WY700_WALK_LOOP(dashed WY700_WALK_DOWN WY700_WALK_ERROR(WY700_WALK_RIGHT(right)))   \
    case FbWalkKind::DashedYMajorLeft:                                                                          \
      WY700_WALK_LOOP(dashed WY700_WALK_DOWN WY700_WALK_ERROR(WY700_WALK_LEFT(left)))     \
  }

template <FbOp op>
inline void fbWalk(FbWalkKind kind, const FbWalk& w) {
  uint32_t di = w.offset, n = w.pixels;
  int16_t e = w.error;
  uint8_t mask = op == FbOp::Clear ? static_cast<uint8_t>(~w.mask) : w.mask;
  uint8_t pattern = w.pattern;
  if constexpr (op == FbOp::Or) {
    WY700_FB_WALK(WY700_WALK_PLOT("orb"), WY700_WALK_DASHED_PLOT("orb"), "adcw $0,", "sbbw $0,")
  } else if constexpr (op == FbOp::Xor) {
    WY700_FB_WALK(WY700_WALK_PLOT("xorb"), WY700_WALK_DASHED_PLOT("xorb"), "adcw $0,", "sbbw $0,")
  } else if constexpr (op == FbOp::Mode) {
    WY700_FB_WALK(WY700_WALK_MODE_PLOT, WY700_WALK_DASHED_MODE_PLOT, "adcw $0,", "sbbw $0,")
  } else {
    WY700_FB_WALK(WY700_WALK_PLOT("andb"), WY700_WALK_DASHED_PLOT("andb"), "sbbw $-1,", "adcw $-1,")
  }
}

#undef WY700_FB_WALK
#undef WY700_WALK_LOOP
#undef WY700_WALK_ERROR
#undef WY700_WALK_DOWN
#undef WY700_WALK_LEFT
#undef WY700_WALK_RIGHT
#undef WY700_WALK_DASHED_MODE_PLOT
#undef WY700_WALK_MODE_PLOT
#undef WY700_WALK_DASHED_PLOT
#undef WY700_WALK_PLOT
#undef WY700_FB_WALK_INPUTS
#undef WY700_FB_WALK_OUTPUTS

// A span in every row: the column of first bytes, the block of whole bytes
// (ES loaded once for all its rows), the column of last bytes.
template <FbOp op>
inline void fbRowSpans(uint16_t off, uint16_t rows, uint16_t stride, uint8_t first, uint16_t whole,
                       uint8_t last) {
  if (first != 0) {
    fbWalk<op>(FbWalkKind::Column, {off, first, rows, stride, 0, 0, 0, 0});
    ++off;
  }
  if (whole != 0) {
    if constexpr (op == FbOp::Mode) {
      if (rasterModeIsXor())
        fbNotRows(off, whole, rows, stride);
      else
        fbFillRows(off, whole, rows, stride, 0xFF);
    } else if constexpr (op == FbOp::Xor)
      fbNotRows(off, whole, rows, stride);
    else
      fbFillRows(off, whole, rows, stride, op == FbOp::Or ? 0xFF : 0x00);
  }
  if (last != 0) fbWalk<op>(FbWalkKind::Column, {static_cast<uint16_t>(off + whole), last, rows, stride, 0, 0, 0, 0});
}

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

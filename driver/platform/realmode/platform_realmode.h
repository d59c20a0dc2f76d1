// Real-mode implementation of the platform seam, for g++ -m16 (code for a
// 386 or later running in real mode).
//
// While driver code runs, DS = ES = SS = CS = the driver's own segment (the
// entry stubs in image_entry.S set this up), because the compiler's code
// assumes one flat segment. Far accesses therefore never touch ES: host
// memory, the text buffer and the DOS blocks are reached through FS, the
// frame buffer through GS (0xA000). Every offset is a uint16_t, used as a
// 16-bit address or zero-extended into a 32-bit register, so an effective
// address never exceeds 0xFFFF (a real 386 faults on one that does, in real
// mode); a far word is two byte accesses through a 16-bit address, and a
// word access in the frame buffer or in a block never straddles the end of
// a segment, so that offsets wrap as they do in the native build.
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

// The offset goes in BX, SI or DI, a 16-bit address.
inline uint8_t farRead8(uint16_t seg, uint16_t off) {
  uint8_t v;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(v) : "r"(seg), "bSD"(off));
  return v;
}

inline void farWrite8(uint16_t seg, uint16_t off, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%w1)" : : "r"(seg), "bSD"(off), "q"(value));
}

// A word as two byte accesses through a 16-bit address: the second one's
// offset wraps from 0xFFFF to 0, where a word access would fault on a 386.
inline uint16_t farRead16(uint16_t seg, uint16_t off) {
  uint16_t v;
  asm volatile("movw %w2, %%fs\n\tmovb %%fs:(%1), %b0\n\tincw %1\n\tmovb %%fs:(%1), %h0"
               : "=&Q"(v), "+bSD"(off)
               : "r"(seg));
  return v;
}

inline void farWrite16(uint16_t seg, uint16_t off, uint16_t value) {
  asm volatile("movw %w1, %%fs\n\tmovb %b2, %%fs:(%0)\n\tincw %0\n\tmovb %h2, %%fs:(%0)"
               : "+bSD"(off)
               : "r"(seg), "Q"(value));
}

// Offsets wrap within the segment.
void farFill16(uint16_t seg, uint16_t off, uint16_t words, uint16_t value);

// ---- table fills (the ZoomTable): ES loaded once, then string stores

// Word i = first + i: two counting words per 32-bit store (`words` is a
// positive multiple of 4).
void farFillCounting16(uint16_t seg, uint16_t off, uint16_t words, uint16_t first);
// `runs` runs of `runWords` equal words with the values first, first + 1, ...
void farFillSteps16(uint16_t seg, uint16_t off, uint16_t runWords, uint16_t runs, uint16_t first);

// ---- the frame buffer: through GS

// The entry stub loads GS with the frame buffer's segment for the whole
// call and nothing changes it, so there is nothing left to select.
inline void selectFrameBuffer() {}

// The offset goes in BX, SI or DI, a 16-bit address.
inline uint8_t fbRead(uint16_t off) {
  uint8_t v;
  asm volatile("movb %%gs:(%w1), %0" : "=q"(v) : "bSD"(off));
  return v;
}
inline void fbWrite(uint16_t off, uint8_t v) {
  asm volatile("movb %b1, %%gs:(%w0)" : : "bSD"(off), "qi"(v));
}
inline void fbOr(uint16_t off, uint8_t m) {
  asm volatile("orb %b1, %%gs:(%w0)" : : "bSD"(off), "qi"(m));
}
inline void fbXor(uint16_t off, uint8_t m) {
  asm volatile("xorb %b1, %%gs:(%w0)" : : "bSD"(off), "qi"(m));
}
inline void fbAnd(uint16_t off, uint8_t m) {
  asm volatile("andb %b1, %%gs:(%w0)" : : "bSD"(off), "qi"(m));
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
__attribute__((always_inline)) inline bool rasterModeIsXor() {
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
// offset in DI, the mask in a byte register, the count in CX and the error
// term in a register, so a pixel costs a handful of instructions; the
// walk's other fields stay in the record, which SI addresses (a 16-bit
// address: no prefix on the loops' memory operands). A one-pixel move is
// a mask rotate whose carry steps the offset into the next byte. A Clear
// walk rotates the inverted mask, whose carry is the other way round.
#define WY700_FB_WALK_OUTPUTS "+D"(di), [m] "+q"(mask), "+c"(n), [e] "+r"(e)
#define WY700_FB_WALK_INPUTS                                                                                    \
  "S"(at), "m"(w), [pixels] "i"(__builtin_offsetof(FbWalk, pixels)), [row] "i"(__builtin_offsetof(FbWalk, rowStep)), \
      [straight] "i"(__builtin_offsetof(FbWalk, straight)), [diagonal] "i"(__builtin_offsetof(FbWalk, diagonal))
// The pieces a walk's loop is made of: the plot, a pixel right or left, a
// row down, and the error step that makes the minor move when the error
// term passes zero.
#define WY700_WALK_PLOT(plot) plot " %b[m], %%gs:(%%di)\n\t"
// The raster mode's plot: a site (above) whose OR opcode is rewritten.
#define WY700_WALK_MODE_PLOT ".byte 0x65\n9:\torb %b[m], (%%di)\n\t" WY700_MODE_SITE("9b", "0x08", "0x30")
#define WY700_WALK_RIGHT(right) "rorb $1, %b[m]\n\t" right " %%di\n\t"
#define WY700_WALK_LEFT(left) "rolb $1, %b[m]\n\t" left " %%di\n\t"
#define WY700_WALK_DOWN "addw %c[row](%%si), %%di\n\t"
// A row down and a pixel right in one addition: the rotate's carry is the
// step into the next byte.
#define WY700_WALK_DOWN_RIGHT "rorb $1, %b[m]\n\tadcw %c[row](%%si), %%di\n\t"
// A row down (160: a diagonal walk goes down) and a pixel left: the carry
// of the rotate is the step back into the previous byte.
#define WY700_WALK_DOWN_LEFT "rolb $1, %b[m]\n\tsbbw $-160, %%di\n\t"
#define WY700_WALK_ERROR_AT(minor, label) \
  "addw %c[straight](%%si), %w[e]\n\tjle " label "f\n\t" minor "subw %c[diagonal](%%si), %w[e]\n" label ":\n\t"
#define WY700_WALK_ERROR(minor) WY700_WALK_ERROR_AT(minor, "2")
#define WY700_WALK_LOOP(body)                                                                                   \
  asm volatile("1:\n\t" body "loop 1b" : WY700_FB_WALK_OUTPUTS : WY700_FB_WALK_INPUTS : "cc", "memory");       \
  return;
// The x-major dashed walk (up to 1,280 pixels) four pixels a round, two
// plotted and two passed over (so no pixel tests a pattern), then the one
// or two plotted pixels of a last part round. The step after the last
// pixel of a round writes nothing.
#define WY700_WALK_DASHED(plot, step1, step2, step3, step4, step5)                                             \
  asm volatile("shrw $2, %%cx\n\t"                                                                              \
               "jcxz 5f\n"                                                                                      \
               "1:\n\t" plot step1 plot step2 step3 step4                                                       \
               "loop 1b\n"                                                                                      \
               "5:\n\t"                                                                                         \
               "testb $3, %c[pixels](%%si)\n\t"                                                                 \
               "jz 6f\n\t" plot                                                                                 \
               "testb $2, %c[pixels](%%si)\n\t"                                                                 \
               "jz 6f\n\t" step5 plot "6:"                                                                      \
               : WY700_FB_WALK_OUTPUTS                                                                          \
               : WY700_FB_WALK_INPUTS                                                                           \
               : "cc", "memory");                                                                               \
  return;
// The y-major dashed walks (at most 400 pixels) test the pattern at every
// pixel: rotated left by one, the bit rotated out says whether to plot.
#define WY700_WALK_PATTERN_PLOT(plot) "rolb $1, %b[p]\n\tjnc 3f\n\t" plot "3:\n\t"
#define WY700_WALK_PATTERNED(body)                                                                              \
  {                                                                                                             \
    uint8_t pattern = w.pattern;                                                                                \
    asm volatile("1:\n\t" body "loop 1b"                                                                        \
                 : WY700_FB_WALK_OUTPUTS, [p] "+q"(pattern) : WY700_FB_WALK_INPUTS : "cc", "memory");           \
  }                                                                                                             \
  return;
#define WY700_DASHED_X(right, label) WY700_WALK_RIGHT(right) WY700_WALK_ERROR_AT(WY700_WALK_DOWN, label)
#define WY700_FB_WALK(plot, right, left, xMajor, yMajorRight, yMajorLeft)                                       \
  switch (kind) {                                                                                               \
    case FbWalkKind::Column:                                                                                    \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN)                                                                     \
    case FbWalkKind::DiagonalRight:                                                                             \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN_RIGHT)                                                               \
    case FbWalkKind::DiagonalLeft:                                                                              \
      WY700_WALK_LOOP(plot WY700_WALK_DOWN_LEFT)                                                                \
    case FbWalkKind::XMajor:                                                                                    \
      xMajor                                                                                                    \
    case FbWalkKind::YMajorRight:                                                                               \
      yMajorRight                                                                                               \
    case FbWalkKind::YMajorLeft:                                                                                \
      yMajorLeft                                                                                                \
    case FbWalkKind::DashedXMajor:                                                                              \
      WY700_WALK_DASHED(plot, WY700_DASHED_X(right, "7"), WY700_DASHED_X(right, "8"), WY700_DASHED_X(right, "9"), \
                        WY700_DASHED_X(right, "10"), WY700_DASHED_X(right, "11"))                               \
    case FbWalkKind::DashedYMajorRight:                                                                         \
      WY700_WALK_PATTERNED(WY700_WALK_PATTERN_PLOT(plot) WY700_WALK_DOWN WY700_WALK_ERROR(WY700_WALK_RIGHT(right))) \
    case FbWalkKind::DashedYMajorLeft:                                                                          \
      WY700_WALK_PATTERNED(WY700_WALK_PATTERN_PLOT(plot) WY700_WALK_DOWN WY700_WALK_ERROR(WY700_WALK_LEFT(left)))   \
  }

// The sloped walks of the other inks, pixel by pixel.
#define WY700_WALK_X_MAJOR(plot) WY700_WALK_LOOP(plot WY700_WALK_RIGHT("adcw $0,") WY700_WALK_ERROR(WY700_WALK_DOWN))
#define WY700_WALK_Y_MAJOR(plot, sideStep) WY700_WALK_LOOP(plot WY700_WALK_DOWN WY700_WALK_ERROR(sideStep))

// The raster mode's sloped walks draw a line whose runs are long a run at
// a time, the pixels the walk puts in one row or column together, where
// the pixel walk pays 5 or 6 instructions a pixel: a row's run costs about
// 75 instructions (through the span-pair routine), a column's 3 a pixel
// and about 20 more, and a line about 30 besides. They do so when the
// major axis is at least 24 times the minor one (12 straight + error <=
// 0), three instructions on every line: measured at ratios 16 to 32, from
// 24 no line is slower than its pixel walk (at 16 a line two rows or
// columns high is up to 50 instructions slower). The minor axis is never
// 0 here: a solid line's sloped walks are neither horizontal nor
// vertical. From the error term at a run's first pixel,
// -e = q * straight + r: the run has q + 1 pixels and the next run's term
// is -(r + diagonal - straight). The runs keep -e in AX, the pixels still
// to plot in BP (saved around them), and cut the last run to what is
// left. The walks' operands in fixed registers: the error term in AX, the
// mask in DL.
#define WY700_WALK_RUNS_CHECK                                                                                   \
  "imulw $12, %c[straight](%%si), %%bx\n\taddw %%ax, %%bx\n\tjg 1f\n"
#define WY700_WALK_RUN                                                                                          \
  "xorw %%dx, %%dx\n\t"                                                                                         \
  "divw %c[straight](%%si)\n\t"                                                                                 \
  "addw %c[diagonal](%%si), %%dx\n\t"                                                                           \
  "subw %c[straight](%%si), %%dx\n\t"                                                                           \
  "incw %%ax\n\t"                                                                                               \
  "subw %%ax, %%bp\n\t"                                                                                         \
  "jg 2f\n\t"                                                                                                   \
  "addw %%bp, %%ax\n"                                                                                            \
  "2:\n\t"
#define WY700_WALK_RUNS_OFFSETS                                                                                 \
  [row] "i"(__builtin_offsetof(FbWalk, rowStep)), [straight] "i"(__builtin_offsetof(FbWalk, straight)),          \
      [diagonal] "i"(__builtin_offsetof(FbWalk, diagonal))
#define WY700_WALK_RUNS_ASM(code)                                                                               \
  asm volatile(code                                                                                             \
               : "+D"(di), [m] "+d"(mask), "+c"(n), [e] "+a"(e)                                                 \
               : "S"(at), WY700_WALK_RUNS_OFFSETS                                                               \
               : "bx", "cc", "memory");                                                                         \
  return;
// Both through the run routine below, by a near call: x-major lines from
// its entry for rows, y-major ones from its entry for columns with BH 0
// for a line going right, 1 going left.
#define WY700_WALK_MODE_SLOPED(entry, loop)                                                                     \
  WY700_WALK_RUNS_ASM(WY700_WALK_RUNS_CHECK entry                                                               \
                      "jmp 6f\n"                                                                                 \
                      "1:\n\t" WY700_WALK_MODE_PLOT loop                                                         \
                      "loop 1b\n"                                                                                \
                      "6:")
#define WY700_WALK_MODE_X_MAJOR                                                                                 \
  WY700_WALK_MODE_SLOPED("callw wy700WalkRowRuns\n\t", WY700_WALK_RIGHT("adcw $0,") WY700_WALK_ERROR(WY700_WALK_DOWN))
#define WY700_WALK_MODE_Y_MAJOR(side, sideStep)                                                                 \
  WY700_WALK_MODE_SLOPED("movb $" side ", %%bh\n\tcallw wy700WalkColumnRuns\n\t", WY700_WALK_DOWN WY700_WALK_ERROR(sideStep))

// Only the plotting inks walk: the rectangle writers clear and invert
// through the row spans.
template <FbOp op>
inline void fbWalk(FbWalkKind kind, const FbWalk& w) {
  static_assert(op != FbOp::Clear, "a Clear walk has no writer");
  uint16_t di = w.offset;
  uint16_t n = w.pixels;
  int16_t e = w.error;
  uint8_t mask = w.mask;
  const uint16_t at = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&w));
  if constexpr (op == FbOp::Or) {
    WY700_FB_WALK(WY700_WALK_PLOT("orb"), "adcw $0,", "sbbw $0,", WY700_WALK_X_MAJOR(WY700_WALK_PLOT("orb")),
                  WY700_WALK_Y_MAJOR(WY700_WALK_PLOT("orb"), WY700_WALK_RIGHT("adcw $0,")),
                  WY700_WALK_Y_MAJOR(WY700_WALK_PLOT("orb"), WY700_WALK_LEFT("sbbw $0,")))
  } else if constexpr (op == FbOp::Xor) {
    WY700_FB_WALK(WY700_WALK_PLOT("xorb"), "adcw $0,", "sbbw $0,", WY700_WALK_X_MAJOR(WY700_WALK_PLOT("xorb")),
                  WY700_WALK_Y_MAJOR(WY700_WALK_PLOT("xorb"), WY700_WALK_RIGHT("adcw $0,")),
                  WY700_WALK_Y_MAJOR(WY700_WALK_PLOT("xorb"), WY700_WALK_LEFT("sbbw $0,")))
  } else {
    WY700_FB_WALK(WY700_WALK_MODE_PLOT, "adcw $0,", "sbbw $0,", WY700_WALK_MODE_X_MAJOR,
                  WY700_WALK_MODE_Y_MAJOR("0", WY700_WALK_RIGHT("adcw $0,")),
                  WY700_WALK_MODE_Y_MAJOR("1", WY700_WALK_LEFT("sbbw $0,")))
  }
}

// The run walks of the raster mode, kept in the image once and reached by
// a near call from the walk, its registers as they are (the record at SI,
// the error term in AX, the pixels in CX, the mask in DL, the first
// pixel's byte in DI); they keep SI and BP. BH says how each run is
// drawn: 2 a row's run through the span-pair routine (which keeps only
// BP), as columns c .. c + length - 1 of the row whose first byte is the
// run's, c the first pixel's bit (0..7) in BL, while the record, the next
// term, the next run's byte and its bit (with BH) wait on the stack; 0 or
// 1 a column's run by the column loop, the mask in BL, then a pixel right
// (0) or left (1).
__attribute__((used, noinline, noclone)) inline void wy700WalkRunsRoutine() {
  asm volatile("jmp 99f\n"
               "wy700WalkRowRuns:\n\t"
               "movzbw %%dl, %%bx\n\t"
               "bsrw %%bx, %%bx\n\t"
               "xorw $0x207, %%bx\n\t"
               "jmp 8f\n"
               "wy700WalkColumnRuns:\n\t"
               "movb %%dl, %%bl\n"
               "8:\n\t"
               "pushl %%ebp\n\t"
               "movw %%cx, %%bp\n\t"
               "negw %%ax\n"
               "1:\n\t" WY700_WALK_RUN
               "cmpb $2, %%bh\n\t"
               "je 7f\n\t"
               "xchgw %%ax, %%cx\n"
               "3:\n\t.byte 0x65\n10:\torb %%bl, (%%di)\n\t" WY700_MODE_SITE("10b", "0x08", "0x30")
               "addw %c[row](%%si), %%di\n\t"
               "loop 3b\n\t"
               "testb %%bh, %%bh\n\t"
               "jnz 4f\n\t"
               "rorb $1, %%bl\n\t"
               "adcw $0, %%di\n\t"
               "jmp 5f\n"
               "4:\n\t"
               "rolb $1, %%bl\n\t"
               "sbbw $0, %%di\n"
               "5:\n\t"
               "xchgw %%dx, %%ax\n\t"
               "jmp 9f\n"
               "7:\n\t"
               "pushw %%si\n\t"
               "pushw %%dx\n\t"
               "movzbw %%bl, %%dx\n\t"
               "addw %%ax, %%dx\n\t"
               "movw %%dx, %%cx\n\t"
               "shrw $3, %%cx\n\t"
               "addw %%di, %%cx\n\t"
               "addw %c[row](%%si), %%cx\n\t"
               "pushw %%cx\n\t"
               "movw %%dx, %%cx\n\t"
               "andw $7, %%cx\n\t"
               "movb $2, %%ch\n\t"
               "pushw %%cx\n\t"
               "xorb %%bh, %%bh\n\t"
               "decw %%dx\n\t"
               "movw %%di, %%si\n\t"
               "pushl $1\n\t"
               "calll wy700SpanPairMode\n\t"
               "popw %%bx\n\t"
               "popw %%di\n\t"
               "popw %%ax\n\t"
               "popw %%si\n"
               "9:\n\t"
               "testw %%bp, %%bp\n\t"
               "jg 1b\n\t"
               "popl %%ebp\n\t"
               "retw\n"
               "99:"
               :
               : WY700_WALK_RUNS_OFFSETS
               : "memory");
}

#undef WY700_FB_WALK
#undef WY700_WALK_MODE_Y_MAJOR
#undef WY700_WALK_MODE_SLOPED
#undef WY700_WALK_MODE_X_MAJOR
#undef WY700_WALK_RUNS_ASM
#undef WY700_WALK_RUNS_OFFSETS
#undef WY700_WALK_RUN
#undef WY700_WALK_RUNS_CHECK
#undef WY700_WALK_Y_MAJOR
#undef WY700_WALK_X_MAJOR
#undef WY700_WALK_DASHED
#undef WY700_WALK_ERROR_AT
#undef WY700_DASHED_X
#undef WY700_WALK_PATTERN_PLOT
#undef WY700_WALK_PATTERNED
#undef WY700_WALK_LOOP
#undef WY700_WALK_ERROR
#undef WY700_WALK_DOWN
#undef WY700_WALK_LEFT
#undef WY700_WALK_RIGHT
#undef WY700_WALK_MODE_PLOT
#undef WY700_WALK_PLOT
#undef WY700_FB_WALK_INPUTS
#undef WY700_FB_WALK_OUTPUTS

// Filled rows of fewer whole bytes than this are stored row by row in one
// loop (ends and whole bytes together); wider rows, and the other inks,
// column by column, their whole bytes as aligned 32-bit stores.
constexpr uint16_t NARROW_ROW_BYTES = 16;

// A span in every row: a masked first byte, `whole` bytes of full ink, a
// masked last byte (last == 0: the first byte is the whole span). One copy
// for the three inks of the rectangles, out of line: Clear, Xor (the
// inversion) or Mode, chosen for each part of the span, never per byte.
void fbRowSpans(FbOp op, uint16_t off, uint16_t rows, uint16_t stride, uint8_t first, uint16_t whole,
                uint8_t last);

// ---- shape rows

// The span of device columns a..b in one or two rows (the rows of a filled
// circle come in pairs), worked out once in registers: the masks from the
// bit positions, the byte columns, then each row as its masked first
// byte, the whole bytes and its masked last byte (or one byte holding
// both ends). OR and Clear store the whole bytes with ES loaded once for
// both rows, 32 bits at a time and then bytes; XOR inverts them through
// GS, 32 bits at a time. WY700_SPAN_NEXT_ROW counts the rows.
#define WY700_SPAN_MASKS                                                          \
  "movw %%bx, %%cx\n\tandb $7, %%cl\n\tmovb $0xFF, %%al\n\tshrb %%cl, %%al\n\t"    \
  "movw %%dx, %%cx\n\tandb $7, %%cl\n\tmovb $0x80, %%ah\n\tsarb %%cl, %%ah\n\t"    \
  "shrw $3, %%bx\n\tshrw $3, %%dx\n\taddw %%bx, %%di\n\taddw %%bx, %%si\n\t"        \
  "subw %%bx, %%dx\n\tjnz 5f\n\tandb %%ah, %%al\n"
#define WY700_SPAN_SINGLE(apply) \
  "4:\n\t" apply " %%al, %%gs:(%%di)\n\tmovw %%si, %%di\n\t" WY700_SPAN_NEXT_ROW("4b") "jmp 9f\n"
#define WY700_SPAN_OPERANDS                                                      \
  : "+b"(a), "+d"(b), "+D"(rowA), "+S"(rowB), [rows] "+m"(rows), "=&a"(ax), "=&c"(cx) \
  :                                                                              \
  : "cc", "memory"
// XOR's whole bytes: inverted through GS, 32 bits at a time and then
// bytes, and the last byte's mask.
#define WY700_SPAN_XOR_BYTES                                                  \
  "decw %%dx\n\t"                                                              \
  "movw %%ax, %%bx\n"                                                         \
  "1:\n\t"                                                                    \
  "xorb %%bl, %%gs:(%%di)\n\t"                                                 \
  "incw %%di\n\t"                                                              \
  "movzwl %%dx, %%ecx\n\t"                                                     \
  "shrw $2, %%cx\n\t"                                                          \
  "jz 3f\n"                                                                    \
  "2:\n\t"                                                                    \
  "notl %%gs:(%%di)\n\t"                                                       \
  "addw $4, %%di\n\t"                                                          \
  "loopl 2b\n"                                                                 \
  "3:\n\t"                                                                    \
  "movw %%dx, %%cx\n\t"                                                        \
  "andw $3, %%cx\n\t"                                                          \
  "jz 7f\n"                                                                    \
  "6:\n\t"                                                                    \
  "notb %%gs:(%%di)\n\t"                                                       \
  "incw %%di\n\t"                                                              \
  "loopl 6b\n"                                                                 \
  "7:\n\t"                                                                    \
  "xorb %%bh, %%gs:(%%di)\n\t"                                                 \
  "movw %%si, %%di\n\t"                                                        \
  WY700_SPAN_NEXT_ROW("1b")
// OR's and Clear's whole bytes: stored with ES loaded once for both rows,
// 32 bits at a time and then bytes, between the two masked end bytes.
#define WY700_SPAN_STORE_BYTES(apply, invert, fill)                           \
  invert                                                                      \
  "decw %%dx\n\t"                                                              \
  "movw %%ax, %%bx\n\t"                                                        \
  "movl $" fill ", %%eax\n\t"                                                  \
  "movw $0xA000, %%cx\n\t"                                                     \
  "movw %%cx, %%es\n"                                                          \
  "1:\n\t" apply " %%bl, %%gs:(%%di)\n\t"                                     \
  "incw %%di\n\t"                                                              \
  "movzwl %%dx, %%ecx\n\t"                                                     \
  "shrw $2, %%cx\n\t"                                                          \
  "rep stosl\n\t"                                                              \
  "movw %%dx, %%cx\n\t"                                                        \
  "andw $3, %%cx\n\t"                                                          \
  "rep stosb\n\t" apply " %%bh, %%gs:(%%di)\n\t"                              \
  "movw %%si, %%di\n\t"                                                        \
  WY700_SPAN_NEXT_ROW("1b") "\t"                                              \
  "pushw %%ds\n\t"                                                             \
  "popw %%es\n"
#define WY700_SPAN_NEXT_ROW(loop) "decb %[rows]\n\tjnz " loop "\n"
template <FbOp op>
inline __attribute__((always_inline)) void fbSpanPair(uint16_t a, uint16_t b, uint16_t rowA, uint16_t rowB, uint8_t rows) {
  uint32_t ax, cx;
  if constexpr (op == FbOp::Mode) {
    // The raster mode's loop is one routine for every call site (below):
    // the operands in the same registers, the row count pushed, which the
    // routine's return pops.
    asm volatile("pushl %[rows]\n\tcalll wy700SpanPairMode"
                 : "+b"(a), "+d"(b), "+D"(rowA), "+S"(rowB), "=&a"(ax), "=&c"(cx)
                 : [rows] "g"(static_cast<uint32_t>(rows))
                 : "cc", "memory");
  } else if constexpr (op == FbOp::Xor) {
    asm volatile(WY700_SPAN_MASKS WY700_SPAN_SINGLE("xorb")
                 "5:\n\t" WY700_SPAN_XOR_BYTES
                 "9:"
                 WY700_SPAN_OPERANDS);
  } else if constexpr (op == FbOp::Clear) {
    asm volatile(WY700_SPAN_MASKS "notw %%ax\n\t" WY700_SPAN_SINGLE("andb")
                 "5:\n\t" WY700_SPAN_STORE_BYTES("andb", "notw %%ax\n\t", "0")
                 "9:" WY700_SPAN_OPERANDS);
  } else {
    asm volatile(WY700_SPAN_MASKS WY700_SPAN_SINGLE("orb")
                 "5:\n\t" WY700_SPAN_STORE_BYTES("orb", "", "-1")
                 "9:" WY700_SPAN_OPERANDS);
  }
}
#undef WY700_SPAN_NEXT_ROW

// The routine of fbSpanPair<Mode>, kept in the image once: the one-byte
// rows' store is a site, and a site in a short jump picks the whole
// bytes' code (OR's stores fall through, XOR jumps to its inversions).
// The row count lies above the return address.
#define WY700_SPAN_NEXT_ROW(loop) "decb 4(%%esp)\n\tjnz " loop "\n"
__attribute__((used, noinline, noclone)) inline void wy700SpanPairModeRoutine() {
  asm volatile("jmp 99f\n"
               "wy700SpanPairMode:\n\t"
               WY700_SPAN_MASKS
               "4:\n\t.byte 0x65\n10:\torb %%al, (%%di)\n\t" WY700_MODE_SITE("10b", "0x08", "0x30")
               "movw %%si, %%di\n\t" WY700_SPAN_NEXT_ROW("4b") "jmp 9f\n"
               "5:\n\t"
               ".byte 0xEB\n11:\t.byte 0\n12:\n\t" WY700_MODE_SITE("11b", "0", "20f - 12b")
               WY700_SPAN_STORE_BYTES("orb", "", "-1")
               "\tjmp 9f\n"
               "20:\n\t" WY700_SPAN_XOR_BYTES
               "9:\n\t"
               "retl $4\n"
               "99:" ::: "memory");
}
#undef WY700_SPAN_NEXT_ROW
#undef WY700_SPAN_STORE_BYTES
#undef WY700_SPAN_XOR_BYTES
#undef WY700_SPAN_MASKS
#undef WY700_SPAN_SINGLE
#undef WY700_SPAN_OPERANDS

// The walk of fbDisc (platform_types.h) for the raster mode: its state in
// a frame of words reached through BP (u, v, d, the rows below and above,
// low and high, left and right), and each span pair through a local call
// that forms the span's ends from the half-width in AX and goes on to the
// span-pair routine with the pair's rows in DI and SI and its count
// pushed.
template <FbOp op>
inline FbDiscEnd fbDisc(const FbDisc& c) {
  static_assert(op == FbOp::Mode, "the image draws filled circles in the raster mode");
  uint16_t f[9] = {0, static_cast<uint16_t>(c.r), static_cast<uint16_t>(1 - c.r), c.centre, c.centre,
                   c.bottom, c.top, static_cast<uint16_t>(c.left), static_cast<uint16_t>(c.right)};
  uint16_t frame = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(f));
  uint16_t skip = c.skipCentre;
  asm volatile("pushl %%ebp\n\t"
               "movw %%si, %%bp\n\t"
               "testw %%ax, %%ax\n\t"
               "jnz 1f\n\t"
               "movw 2(%%bp), %%ax\n\t"      // the centre row: h = v
               "movw 6(%%bp), %%di\n\t"
               "movw %%di, %%si\n\t"
               "pushl $1\n\t"
               "calll 8f\n"
               "1:\n\t"
               "movw (%%bp), %%bx\n\t"       // u
               "movw 2(%%bp), %%dx\n\t"      // next = v
               "testw $0x8000, 4(%%bp)\n\t"
               "jz 2f\n\t"
               "movw %%bx, %%ax\n\t"         // d < 0: d += 2u + 3
               "addw %%ax, %%ax\n\t"
               "addw $3, %%ax\n\t"
               "addw %%ax, 4(%%bp)\n\t"
               "jmp 3f\n"
               "2:\n\t"
               "cmpw %%dx, %%bx\n\t"
               "jge 4f\n\t"
               "movw %%bx, %%ax\n\t"         // rows centre ± v, h = u
               "movw 10(%%bp), %%di\n\t"
               "movw 12(%%bp), %%si\n\t"
               "pushl $2\n\t"
               "calll 8f\n\t"
               "movw (%%bp), %%bx\n\t"
               "movw 2(%%bp), %%dx\n"
               "4:\n\t"
               "movw %%bx, %%ax\n\t"         // d += 2(u - v) + 5
               "subw %%dx, %%ax\n\t"
               "addw %%ax, %%ax\n\t"
               "addw $5, %%ax\n\t"
               "addw %%ax, 4(%%bp)\n\t"
               "decw %%dx\n\t"
               "subw $160, 10(%%bp)\n\t"
               "addw $160, 12(%%bp)\n"
               "3:\n\t"
               "incw %%bx\n\t"               // done when u + 1 > next
               "cmpw %%dx, %%bx\n\t"
               "jg 9f\n\t"
               "movw %%bx, (%%bp)\n\t"
               "movw %%dx, 2(%%bp)\n\t"
               "addw $160, 6(%%bp)\n\t"
               "subw $160, 8(%%bp)\n\t"
               "movw %%dx, %%ax\n\t"         // rows centre ± u, h = v
               "movw 6(%%bp), %%di\n\t"
               "movw 8(%%bp), %%si\n\t"
               "pushl $2\n\t"
               "calll 8f\n\t"
               "jmp 1b\n"
               "8:\n\t"
               "movw 14(%%bp), %%bx\n\t"     // the span left - h .. right + h
               "subw %%ax, %%bx\n\t"
               "movw 16(%%bp), %%dx\n\t"
               "addw %%ax, %%dx\n\t"
               "jmp wy700SpanPairMode\n"
               "9:\n\t"
               "popl %%ebp"
               : "+S"(frame), "+a"(skip)
               :
               : "bx", "cx", "dx", "di", "cc", "memory");
  return {static_cast<int16_t>(f[0]), static_cast<int16_t>(f[1])};
}

// The arc walks keep the offset in DI, the mask in AL, the decision value
// and its two increments in EDX, ESI and EBX: about ten instructions a
// pixel. The one-pixel moves are those of the line walks. The two walks
// down rows are one loop, which tests AH's sign for the side of its
// sideways steps (two instructions on those steps only); the walks along
// columns step sideways every pixel and keep a loop each.
#define WY700_ARC_PLOT(plot) plot " %b[m], %%gs:(%%di)\n\t"
// The raster mode's plot: a site whose OR opcode is rewritten.
#define WY700_ARC_MODE_PLOT ".byte 0x65\n9:\torb %b[m], (%%di)\n\t" WY700_MODE_SITE("9b", "0x08", "0x30")
#define WY700_ARC_RIGHT(right) "rorb $1, %b[m]\n\t" right " %%di\n\t"
#define WY700_ARC_LEFT(left) "rolb $1, %b[m]\n\t" left " %%di\n\t"
#define WY700_ARC_DOWN "addw %[row], %%di\n\t"
#define WY700_ARC_DECIDE(minor)                                                                   \
  "testl %%edx, %%edx\n\tjns 2f\n\taddl %%esi, %%edx\n\taddl $2, %%ebx\n\tjmp 3f\n"              \
  "2:\n\taddl %%ebx, %%edx\n\taddl $4, %%ebx\n\t" minor "3:\n\taddl $2, %%esi\n\t"
#define WY700_ARC_LOOP(body)                                                                      \
  asm volatile("1:\n\t" body "loopl 1b"                                                           \
               : "+D"(di), [m] "+a"(mask), "+c"(n), "+d"(d), "+S"(e), "+b"(s)                   \
               : [row] "m"(row)                                                                   \
               : "cc", "memory");                                                                 \
  return;
#define WY700_FB_ARC(plot, right, left)                                                           \
  switch (kind) {                                                                                 \
    case FbArcKind::ColumnsRight:                                                                 \
      WY700_ARC_LOOP(plot WY700_ARC_RIGHT(right) WY700_ARC_DECIDE(WY700_ARC_DOWN))                \
    case FbArcKind::ColumnsLeft:                                                                  \
      WY700_ARC_LOOP(plot WY700_ARC_LEFT(left) WY700_ARC_DECIDE(WY700_ARC_DOWN))                  \
    default: /* RowsRight, RowsLeft */                                                            \
      WY700_ARC_LOOP(plot WY700_ARC_DOWN WY700_ARC_DECIDE(                                        \
          "testb %%ah, %%ah\n\tjs 5f\n\t" WY700_ARC_RIGHT(right) "jmp 3f\n5:\n\t" WY700_ARC_LEFT(left))) \
  }

template <FbOp op>
inline void fbArc(FbArcKind kind, const FbArc& a) {
  uint32_t di = a.offset, n = a.pixels;
  uint32_t mask = op == FbOp::Clear ? static_cast<uint8_t>(~a.mask) : a.mask;
  if (kind == FbArcKind::RowsLeft) mask |= 0x8000;
  int32_t d = a.d, e = a.e, s = a.s;
  const uint16_t row = a.rowStep;  // on the stack: every register is taken
  if constexpr (op == FbOp::Or) {
    WY700_FB_ARC(WY700_ARC_PLOT("orb"), "adcw $0,", "sbbw $0,")
  } else if constexpr (op == FbOp::Xor) {
    WY700_FB_ARC(WY700_ARC_PLOT("xorb"), "adcw $0,", "sbbw $0,")
  } else if constexpr (op == FbOp::Mode) {
    WY700_FB_ARC(WY700_ARC_MODE_PLOT, "adcw $0,", "sbbw $0,")
  } else {
    WY700_FB_ARC(WY700_ARC_PLOT("andb"), "sbbw $-1,", "adcw $-1,")
  }
}

#undef WY700_FB_ARC
#undef WY700_ARC_LOOP
#undef WY700_ARC_DECIDE
#undef WY700_ARC_DOWN
#undef WY700_ARC_LEFT
#undef WY700_ARC_RIGHT
#undef WY700_ARC_MODE_PLOT
#undef WY700_ARC_PLOT
// ---- glyph rows and bitmap rows (bitmap text, DrawBitmap)
//
// The loops keep the source in SI, the frame-buffer offset in DI and the
// bit offset in CL, so a glyph row or a bitmap byte costs a handful of
// instructions; the source segment of a blit is loaded into FS once. Each
// loop is written once over its combination of a byte, word or 32-bit
// word at GS:DI: OR, XOR, or the raster mode's site.
#define WY700_OR_B(r) "orb " r ", %%gs:(%%di)\n\t"
#define WY700_OR_W(r) "orw " r ", %%gs:(%%di)\n\t"
#define WY700_OR_L(r) "orl %%e" r ", %%gs:(%%di)\n\t"
#define WY700_XOR_B(r) "xorb " r ", %%gs:(%%di)\n\t"
#define WY700_XOR_W(r) "xorw " r ", %%gs:(%%di)\n\t"
#define WY700_XOR_L(r) "xorl %%e" r ", %%gs:(%%di)\n\t"
#define WY700_MODE_B(r) ".byte 0x65\n9:\torb " r ", (%%di)\n\t" WY700_MODE_SITE("9b", "0x08", "0x30")
#define WY700_MODE_W(r) ".byte 0x65\n9:\torw " r ", (%%di)\n\t" WY700_MODE_SITE("9b", "0x09", "0x31")
#define WY700_MODE_L(r) ".byte 0x65, 0x66\n9:\torw %%" r ", (%%di)\n\t" WY700_MODE_SITE("9b", "0x09", "0x31")
#define WY700_COMBINED(loop)                        \
  if constexpr (op == FbOp::Or)                     \
    loop(WY700_OR_B, WY700_OR_W, WY700_OR_L);       \
  else if constexpr (op == FbOp::Xor)               \
    loop(WY700_XOR_B, WY700_XOR_W, WY700_XOR_L);    \
  else                                              \
    loop(WY700_MODE_B, WY700_MODE_W, WY700_MODE_L)

// A bitmap's quarter turn and the rows of a half turn, out of line.
void farQuarterTurn(QuarterTurn& t);
void farFlipRows(ReversedRows& r);
void farHalfTurnRows(ReversedRows& h);

// ES is the driver's own segment, so the string move copies from FS; SI
// wraps within the host's segment. The move takes only DI of the
// destination, an offset in the driver's segment.
inline void farCopyToDriver(uint16_t seg, uint16_t off, uint8_t* to, uint16_t count) {
  uint32_t si = off, di = reinterpret_cast<uintptr_t>(to), cx = count;
  asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%si), %%es:(%%di)"
               : "+S"(si), "+D"(di), "+c"(cx)
               : "r"(seg)
               : "memory");
}

// A shifted glyph row rotates its byte right by CL in a word: the head in
// the low byte (the byte at DI), the tail in the high one (the byte after).
// A run of cells one byte column apart: DH the character, BX the next
// one, DL the characters left; after a cell's rows DI is put back a
// cell's height down and on one byte.
#define WY700_GLYPH_RUN(B, W, L)                                                 \
  asm volatile("1:\n\t"                                                      \
               "movb (%%bx), %%dh\n\t"                                       \
               "incw %%bx\n\t"                                               \
               "testb $0x60, %%dh\n\t"                                       \
               "jz 4f\n\t"                                                   \
               "movzbw %%dh, %%si\n\t"                                       \
               "andw $0x7F, %%si\n\t"                                        \
               "shlw $3, %%si\n\t"                                           \
               "addw %[base], %%si\n\t"                                      \
               "movw %[rows], %%cx\n\t"                                      \
               "testb %%cl, %%cl\n\t"                                        \
               "jnz 3f\n\t"                                                  \
               "movzbl %%ch, %%ecx\n"                                        \
               "2:\n\t"                                                      \
               "lodsb (%%si), %%al\n\t" B("%%al")       \
               "subw $160, %%di\n\t"                                         \
               "loopl 2b\n\t"                                                \
               "jmp 5f\n"                                                    \
               "3:\n\t"                                                      \
               "lodsb (%%si), %%al\n\t"                                      \
               "xorb %%ah, %%ah\n\t"                                         \
               "rorw %%cl, %%ax\n\t" W("%%ax")          \
               "subw $160, %%di\n\t"                                         \
               "decb %%ch\n\t"                                               \
               "jnz 3b\n"                                                    \
               "5:\n\t"                                                      \
               "addw %[span], %%di\n"                                        \
               "4:\n\t"                                                      \
               "incw %%di\n\t"                                               \
               "testb %%dh, %%dh\n\t"                                        \
               "js 6f\n\t"                                                   \
               "decb %%dl\n\t"                                               \
               "jnz 1b\n"                                                    \
               "6:"                                                          \
               : "+b"(bx), "+d"(dx), "+D"(di)                                \
               : [base] "m"(base), [rows] "m"(rowsShift), [span] "m"(span)   \
               : "eax", "ecx", "esi", "cc", "memory")

template <FbOp op>
__attribute__((always_inline)) inline uint8_t fbGlyphRun(uint16_t off, const uint8_t* characters, uint8_t n,
                                                         const uint8_t* glyphs, uint16_t count, uint8_t shift) {
  const uint16_t at = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(characters));
  uint32_t bx = at, dx = n, di = off;
  const uint16_t base = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(glyphs) - 8 * 0x20);
  const uint16_t rowsShift = static_cast<uint16_t>(count << 8 | shift);
  const uint16_t span = static_cast<uint16_t>(count * 160);
  WY700_COMBINED(WY700_GLYPH_RUN);
  return static_cast<uint8_t>(static_cast<uint16_t>(bx) - at);
}

#undef WY700_GLYPH_RUN

// Rows of bitmap bytes into the frame buffer, out of line (its one caller
// is the ModeInk blit writer): the record is the loop's scratch and is
// left changed.
void fbBlitRows(FbBlit& b);
template <FbOp op>
inline void fbBlitRows(FbBlit& b) {
  static_assert(op == FbOp::Mode, "the image blits in the raster mode only");
  fbBlitRows(b);
}

// A short stroke straight down or at 45 degrees, inline where it is drawn:
// the mask in AL, a pixel aside a mask rotate whose carry steps DI.
#define WY700_STROKE_DOWN(B, W, L, step)                                       \
  asm volatile("1:\n\t" B("%%al") "addw $160, %%di\n\t" step "loopl 1b"      \
               : "+D"(di), "+a"(mask), "+c"(n)                                \
               :                                                              \
               : "cc", "memory")
#define WY700_STROKE_STRAIGHT(B, W, L) WY700_STROKE_DOWN(B, W, L, "")
#define WY700_STROKE_RIGHT(B, W, L) WY700_STROKE_DOWN(B, W, L, "rorb $1, %%al\n\tadcw $0, %%di\n\t")
#define WY700_STROKE_LEFT(B, W, L) WY700_STROKE_DOWN(B, W, L, "rolb $1, %%al\n\tsbbw $0, %%di\n\t")

template <FbOp op>
__attribute__((always_inline)) inline void fbStrokeDown(uint16_t off, uint8_t bit, uint16_t pixels, int16_t side) {
  uint32_t di = off, mask = bit, n = pixels;
  if (side == 0) {
    WY700_COMBINED(WY700_STROKE_STRAIGHT);
  } else if (side > 0) {
    WY700_COMBINED(WY700_STROKE_RIGHT);
  } else {
    WY700_COMBINED(WY700_STROKE_LEFT);
  }
}

#undef WY700_STROKE_DOWN
#undef WY700_STROKE_STRAIGHT
#undef WY700_STROKE_RIGHT
#undef WY700_STROKE_LEFT

#undef WY700_COMBINED
#undef WY700_OR_B
#undef WY700_OR_W
#undef WY700_OR_L
#undef WY700_XOR_B
#undef WY700_XOR_W
#undef WY700_XOR_L
#undef WY700_MODE_B
#undef WY700_MODE_W
#undef WY700_MODE_L

// Frame-buffer rectangles to and from far memory (screen copies), as
// string moves.
void fbCopyRectToFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                     uint16_t farOff);
void fbCopyRectFromFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                       uint16_t farOff);

// ---- span-table rows: the table through FS

// Widens the row at off to hold x: two compares, a store where it grows.
inline void spanWiden(uint16_t seg, uint16_t off, int16_t x) {
  asm volatile(
      "movw %w0, %%fs\n\t"
      "cmpw %%fs:(%1), %w2\n\tjge 1f\n\tmovw %w2, %%fs:(%1)\n1:\n\t"
      "cmpw %%fs:2(%1), %w2\n\tjle 2f\n\tmovw %w2, %%fs:2(%1)\n2:"
      :
      : "r"(seg), "r"(realmode::ea(off)), "r"(x)
      : "cc", "memory");
}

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
// The picture's rows with the bytes under them copied to `saved` by a
// string move from GS (ES = DS, the driver's segment). Each row's masks
// move into place as words: AX keep, DX ink, their high bytes the left
// byte's.
inline void fbMaskRows(const FbMaskRows& m) {
  uint16_t si = m.offset, di = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(m.saved));
  uint16_t bx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(m.masks));
  uint16_t cx = static_cast<uint16_t>(m.shift | m.rows << 8), ax, dx;
  const uint16_t skip = static_cast<uint16_t>(m.stride - 1);  // from past a row's left byte
  asm volatile(
      "1:\n\t"
      "movw (%%bx), %%ax\n\t"
      "notb %%al\n\t"  // the pixels the row touches
      "movb %%ah, %%dh\n\t"
      "xorb %%dl, %%dl\n\t"
      "shrw %%cl, %%dx\n\t"
      "movb %%al, %%ah\n\t"
      "xorb %%al, %%al\n\t"
      "shrw %%cl, %%ax\n\t"
      "notw %%ax\n\t"
      "movsb %%gs:(%%si), %%es:(%%di)\n\t"
      "andb %%ah, %%gs:-1(%%si)\n\t"
      "orb %%dh, %%gs:-1(%%si)\n\t"
      "testb %%cl, %%cl\n\t"
      "jz 2f\n\t"
      "movsb %%gs:(%%si), %%es:(%%di)\n\t"
      "andb %%al, %%gs:-1(%%si)\n\t"
      "orb %%dl, %%gs:-1(%%si)\n\t"
      "decw %%si\n"
      "2:\n\t"
      "addw %[skip], %%si\n\t"
      "addw $2, %%bx\n\t"
      "decb %%ch\n\t"
      "jnz 1b"
      : "+S"(si), "+D"(di), "+b"(bx), "+c"(cx), "=&a"(ax), "=&d"(dx)
      : [skip] "g"(skip)
      : "cc", "memory");
}

// Driver memory is far memory in the driver's own segment.
inline void fbCopyRectFromDriver(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows,
                                 const uint8_t* from) {
  fbCopyRectFromFar(off, stride, bytesPerRow, rows, codeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(from)));
}

inline uint16_t dataAreaStart() {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wy700DataStart));
}

inline uint16_t dataAreaLastByte() {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wy700ImageEnd) -
                               reinterpret_cast<uintptr_t>(wy700DataStart) - 1);
}

}  // namespace wy700::platform

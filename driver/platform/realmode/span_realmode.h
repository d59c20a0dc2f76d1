// Real-mode span-table primitives (see platform/span_types.h). The table is
// reached through FS, loaded once per walk; each loop keeps the table
// offset in SI and the running values in registers.
#pragma once

#include <stdint.h>

#include "platform/span_types.h"

namespace wy700::platform {

// Every row empty (min 32767, max -32768): one string store a row.
inline void spanClear(uint16_t seg, uint16_t off, uint16_t rows) {
  uint16_t di = off, n = rows, es;
  asm volatile(
      "movw %%es, %w[es]\n\t"
      "movw %w[seg], %%es\n\t"
      "rep stosl\n\t"
      "movw %w[es], %%es"
      : "+D"(di), "+c"(n), [es] "=&r"(es)
      : [seg] "r"(seg), "a"(0x80007FFFu)
      : "memory");
}

// The row at off: min in the low word, max in the high one.
inline uint32_t spanRead(uint16_t seg, uint16_t off) {
  uint32_t row;
  asm volatile("movw %w[seg], %%fs\n\tmovl %%fs:(%%bx), %[row]" : [row] "=r"(row) : [seg] "r"(seg), "b"(off) : "memory");
  return row;
}

// The row at off widened to hold lo..hi.
inline void spanWiden(uint16_t seg, uint16_t off, int16_t lo, int16_t hi) {
  asm volatile(
      "movw %w[seg], %%fs\n\t"
      "cmpw %%fs:(%%bx), %w[lo]\n\t"
      "jge 1f\n\t"
      "movw %w[lo], %%fs:(%%bx)\n"
      "1:\n\t"
      "cmpw %%fs:2(%%bx), %w[hi]\n\t"
      "jle 2f\n\t"
      "movw %w[hi], %%fs:2(%%bx)\n"
      "2:"
      :
      : [seg] "r"(seg), "b"(off), [lo] "r"(lo), [hi] "r"(hi)
      : "cc", "memory");
}

inline void spanWalkPixels(uint16_t seg, const SpanPixelWalk& w) {
  uint16_t si = w.offset;
  uint32_t n = w.rows;
  int16_t x = w.x;
  int32_t e = w.error;
  asm volatile(
      "movw %w[seg], %%fs\n\t"
      "1:\n\t"
      "cmpw %%fs:(%%si), %w[x]\n\t"
      "jge 2f\n\t"
      "movw %w[x], %%fs:(%%si)\n"
      "2:\n\t"
      "cmpw %%fs:2(%%si), %w[x]\n\t"
      "jle 3f\n\t"
      "movw %w[x], %%fs:2(%%si)\n"
      "3:\n\t"
      "addw %w[step], %%si\n\t"
      "addl %[straight], %[e]\n\t"
      "jle 4f\n\t"
      "addw %w[xs], %w[x]\n\t"
      "subl %[diagonal], %[e]\n"
      "4:\n\t"
      "loopl 1b"
      : "+S"(si), "+c"(n), [x] "+a"(x), [e] "+d"(e)
      : [seg] "rm"(seg), [step] "rm"(w.rowStep), [xs] "rm"(w.xStep), [straight] "m"(w.straight),
        [diagonal] "m"(w.diagonal)
      : "cc", "memory");
}

// Two edges, the second the first moved by twinRows table bytes and
// twinCut columns: the same runs recorded on both, one walk of the cuts.
// CX holds the twin's columns, so the rows are counted in memory. Without
// a twin (both 0) each run goes twice into the same row: the second
// widening changes nothing, and one walk serves both cases.
inline int16_t spanWalkRunPair(uint16_t seg, const SpanRunWalk& w, uint16_t twinRows, int16_t twinCut) {
  uint16_t si = w.offset, hi, n = w.rows;
  int16_t cut = w.cut, cx = twinCut;
  int32_t rest = w.rest;
  asm volatile(
      "movw %w[seg], %%fs\n"
      "1:\n\t"
      "cmpw %%fs:(%%si), %w[cut]\n\t"
      "jge 2f\n\t"
      "movw %w[cut], %%fs:(%%si)\n"
      "2:\n\t"
      "leaw (%%ecx,%%edi), %w[hi]\n\t"
      "cmpw %%fs:(%%bx,%%si), %w[hi]\n\t"
      "jge 3f\n\t"
      "movw %w[hi], %%fs:(%%bx,%%si)\n"
      "3:\n\t"
      "addw %w[q], %w[cut]\n\t"
      "subl %[r], %[rest]\n\t"
      "jge 4f\n\t"
      "incw %w[cut]\n\t"
      "addl %[d], %[rest]\n"
      "4:\n\t"
      "leaw -1(%w[cut]), %w[hi]\n\t"
      "cmpw %%fs:2(%%si), %w[hi]\n\t"
      "jle 5f\n\t"
      "movw %w[hi], %%fs:2(%%si)\n"
      "5:\n\t"
      "leaw -1(%%ecx,%%edi), %w[hi]\n\t"
      "cmpw %%fs:2(%%bx,%%si), %w[hi]\n\t"
      "jle 6f\n\t"
      "movw %w[hi], %%fs:2(%%bx,%%si)\n"
      "6:\n\t"
      "addw %w[step], %%si\n\t"
      "decw %[n]\n\t"
      "jnz 1b"
      : "+S"(si), [n] "+m"(n), [cut] "+D"(cut), [rest] "+d"(rest), [hi] "=&a"(hi), "+c"(cx)
      : [seg] "rm"(seg), [step] "rm"(w.rowStep), [q] "m"(w.quotient), [r] "m"(w.remainder), [d] "m"(w.divisor),
        "b"(twinRows)
      : "cc", "memory");
  return cut;
}

// A run's plot: device columns AX..DX (AX <= DX) of the frame-buffer row
// whose offset plus one is the low word of [row]. DI becomes the address of
// the run's second byte: a run in one byte gets both masks (plotOne, CL at
// -1(DI)); otherwise plotFirst combines CL into the first byte (-1(DI)),
// plotLast CH into the last (-1(BX,DI)), and `whole` inks the CX bytes from
// DI between them (ES is the frame buffer), ending at 8 or jumping back to
// it from the code after the loop. The end masks come from kSpanEndMasks.
#define WY700_SPAN_RUN(plotOne, plotFirst, plotLast, whole)                   \
      "movw %%ax, %%bx\n\t"                                                   \
      "andw $7, %%bx\n\t"                                                     \
      "movb %c[masks](%%bx), %%cl\n\t"                                        \
      "movw %%dx, %%bx\n\t"                                                   \
      "andw $7, %%bx\n\t"                                                     \
      "movb %c[masks]+8(%%bx), %%ch\n\t"                                      \
      "shrw $3, %%ax\n\t"                                                     \
      "shrw $3, %%dx\n\t"                                                     \
      "movw %w[row], %%di\n\t"                                               \
      "addw %%ax, %%di\n\t"                                                   \
      "subw %%ax, %%dx\n\t"                                                   \
      "jnz 4f\n\t"                                                            \
      "andb %%ch, %%cl\n\t" plotOne                                          \
      "jmp 8f\n"                                                              \
      "4:\n\t"                                                                \
      "movw %%dx, %%bx\n\t" plotFirst plotLast                               \
      "leaw -1(%%bx), %%cx\n\t"                                               \
      "jcxz 8f\n\t" whole "8:\n\t"

// AX and DX raised to lo and lowered to hi; to 8 when the run is empty.
#define WY700_SPAN_CUT                                                        \
      "cmpw %[lo], %%ax\n\t"                                                  \
      "jge 2f\n\t"                                                            \
      "movw %[lo], %%ax\n"                                                    \
      "2:\n\t"                                                                \
      "cmpw %[hi], %%dx\n\t"                                                  \
      "jle 3f\n\t"                                                            \
      "movw %[hi], %%dx\n"                                                    \
      "3:\n\t"                                                                \
      "cmpw %%dx, %%ax\n\t"                                                   \
      "jg 8f\n\t"

// The row counter of the loops below: the frame-buffer row's offset plus
// one in the low word, the rows after it in the high one. One addition
// moves to the next row and counts it: it carries while rows remain.
#define WY700_NEXT_ROW "addl $0xFFFF00A0, %[row]\n\t" "jc 1b\n\t"

// The loop of fbSpanRows: each table row's ends cut, moved by the bias and
// plotted; `tail` is code that the whole-byte code reaches by a jump. The
// rows of an uncut table with no bias take a head of their own (10) that
// only skips the empty rows. The loop's step back is a site (6) that each
// call sets to the head it picks, so neither head pays for the choice
// (DS is the image's segment; the site lies far beyond the bytes the
// prefetch queue holds when it is set).
#define WY700_SPAN_ROWS(plotOne, plotFirst, plotLast, whole, tail)                                   \
  asm volatile(                                                                \
      "movw %w[seg], %%fs\n\t"                                                 \
      "movw $0xA000, %%ax\n\t"                                                 \
      "movw %%ax, %%es\n\t"                                                    \
      "movb $1f - 7f, %%al\n\t"                                                \
      "cmpb $0, %[uncut]\n\t"                                                  \
      "je 0f\n\t"                                                              \
      "cmpw $0, %[bias]\n\t"                                                   \
      "jne 0f\n\t"                                                             \
      "movb $10f - 7f, %%al\n"                                                 \
      "0:\n\t"                                                                 \
      "movb %%al, 6f\n"                                                        \
      "1:\n\t"                                                                 \
      "movw %%fs:(%%si), %%ax\n\t"                                             \
      "movw %%fs:2(%%si), %%dx\n\t" WY700_SPAN_CUT                            \
      "addw %[bias], %%ax\n\t"                                                 \
      "addw %[bias], %%dx\n"                                                   \
      "11:\n\t"                                                                \
      "movw %%si, %[lastRow]\n\t" WY700_SPAN_RUN(plotOne, plotFirst, plotLast, whole) \
      "addw $4, %%si\n\t"                                                      \
      "addl $0xFFFF00A0, %[row]\n\t"                                           \
      ".byte 0x72\n"                                                           \
      "6:\t.byte 1b - 7f\n"                                                   \
      "7:\n\t"                                                                 \
      "jmp 9f\n"                                                               \
      "10:\n\t"                                                                \
      "movw %%fs:(%%si), %%ax\n\t"                                             \
      "movw %%fs:2(%%si), %%dx\n\t"                                            \
      "cmpw %%dx, %%ax\n\t"                                                    \
      "jle 11b\n\t"                                                            \
      "jmp 8b\n" tail                                                          \
      "9:\n\t"                                                                 \
      "movw %%ds, %%ax\n\t"                                                    \
      "movw %%ax, %%es"                                                        \
      : "+S"(si), [row] "+r"(row), [lastRow] "+m"(lastRow)                      \
      : [seg] "rm"(seg), [lo] "m"(r.lo), [hi] "m"(r.hi), [bias] "m"(r.bias), [uncut] "m"(r.uncut), \
        [masks] "i"(kSpanEndMasks)                                             \
      : "ax", "bx", "cx", "dx", "di", "cc", "memory")

// The loop of fbSlopedRows: each row's ends cut and plotted, then both
// moved by their steps in one addition of ESI to the dword b:a. The
// carry or borrow out of a's word into b's is part of the sum but when a
// crosses between -1 and 0: the rows are walked in two parts then, the
// first up to that row, and b is mended between them.
#define WY700_SLOPED_ROWS(plotOne, plotFirst, plotLast, whole, tail)         \
  asm volatile(                                                                \
      "movw $0xA000, %%ax\n\t"                                                 \
      "movw %%ax, %%es\n\t"                                                    \
      "movl %[row], %%edx\n\t"                                                 \
      "shrl $16, %%edx\n\t"                                                    \
      "movw %[a], %%ax\n\t"                                                    \
      "testw %%si, %%si\n\t"                                                   \
      "js 1f\n\t"                                                              \
      "notw %%ax\n"                                                            \
      "1:\n\t"                                                                 \
      "cmpw %%dx, %%ax\n\t"                                                    \
      "jae 1f\n\t"                                                             \
      "subw %%ax, %%dx\n\t"                                                    \
      "movw %%dx, %[rest]\n\t"                                                 \
      "shll $16, %%edx\n\t"                                                    \
      "subl %%edx, %[row]\n"                                                   \
      "1:\n\t"                                                                 \
      "movw %[a], %%ax\n\t"                                                    \
      "movw %[b], %%dx\n\t" WY700_SPAN_CUT WY700_SPAN_RUN(plotOne, plotFirst, plotLast, whole) \
      "addl %%esi, %[ab]\n\t" WY700_NEXT_ROW                                  \
      "xorl %%ecx, %%ecx\n\t"                                                  \
      "xchgw %%cx, %[rest]\n\t"                                                \
      "jcxz 9f\n\t"                                                            \
      "shll $16, %%ecx\n\t"                                                    \
      "addl %%ecx, %[row]\n\t"                                                 \
      "subw %%si, %[b]\n\t"                                                    \
      "jmp 1b\n" tail                                                          \
      "9:\n\t"                                                                 \
      "movw %%ds, %%ax\n\t"                                                    \
      "movw %%ax, %%es"                                                        \
      : [row] "+r"(row), [ab] "+m"(ends.ab), [rest] "+m"(rest)                  \
      : "S"(steps), [a] "m"(ends.at.a), [b] "m"(ends.at.b), [lo] "m"(cut.at.a), [hi] "m"(cut.at.b), \
        [masks] "i"(kSpanEndMasks)                                             \
      : "ax", "bx", "cx", "dx", "di", "cc", "memory")

// A mask combined into the byte at MEM in the raster mode: a site whose
// OR opcode SetXorMode rewrites.
#define WY700_SPAN_MODE_PLOT(reg, mem, label) \
  ".byte 0x65\n" label ":\torb " reg ", " mem "\n\t" WY700_MODE_SITE(label "b", "0x08", "0x30")

// One of the row loops above in the raster mode. The whole bytes: in OR
// mode fewer than four by `rep stosb`, more by dwords, with one more dword
// that ends at the last of them (overlapping what is already set); in XOR
// mode inverted byte by byte. The pick is a jump whose opcode and
// displacement are sites: `jae` to the dwords in OR mode, `jmp` to the
// inversion in XOR mode (labels n1 to n6).
#define WY700_SPAN_INK(LOOP, n)                                                                         \
  static_assert(op == FbOp::Mode, "the image has one copy of each writer");                            \
  LOOP(WY700_SPAN_MODE_PLOT("%%cl", "-1(%%di)", n "4"), WY700_SPAN_MODE_PLOT("%%cl", "-1(%%di)", n "5"), \
       WY700_SPAN_MODE_PLOT("%%ch", "-1(%%bx,%%di)", n "6"),                                           \
       "cmpw $4, %%cx\n" n "1:\t.byte 0x73\n" n "2:\t.byte " n "7f - " n "3f\n" n "3:\n\t"               \
       "movb $0xFF, %%al\n\t"                                                                          \
       "rep stosb\n\t",                                                                                \
       n "7:\n\t"                                                                                      \
       "orl $-1, %%eax\n\t"                                                                            \
       "movl %%eax, %%gs:-5(%%bx,%%di)\n\t"                                                            \
       "shrw $2, %%cx\n\t"                                                                             \
       "rep stosl\n\t"                                                                                 \
       "jmp 8b\n" n "8:\n\t"                                                                           \
       "notb %%gs:(%%di)\n\t"                                                                          \
       "incw %%di\n\t"                                                                                 \
       "loopw " n "8b\n\t"                                                                             \
       "jmp 8b\n\t" WY700_MODE_SITE(n "1b", "0x73", "0xEB")                                             \
           WY700_MODE_SITE(n "2b", n "7b - " n "3b", n "8b - " n "3b"))

// The row counter (WY700_NEXT_ROW) of `rows` rows from offset fbOffset.
// The loops keep it in EBP, the one register they leave.
inline uint32_t spanRowCounter(uint16_t fbOffset, uint16_t rows) {
  return static_cast<uint32_t>(rows - 1) << 16 | static_cast<uint16_t>(fbOffset + 1);
}

// Returns 1 + the number of the last row drawn, 0 when none was. GS must
// hold the frame buffer (selectFrameBuffer).
template <FbOp op>
inline uint16_t fbSpanRows(uint16_t seg, const SpanRows& r) {
  uint16_t si = r.offset, lastRow = 0xFFFF;
  register uint32_t row asm("ebp") = spanRowCounter(r.fbOffset, r.rows);
  WY700_SPAN_INK(WY700_SPAN_ROWS, "5");
  return lastRow == 0xFFFF ? 0 : static_cast<uint16_t>(((lastRow - r.offset) >> 2) + 1);
}

// GS must hold the frame buffer (selectFrameBuffer). The rows are not moved
// on: nothing reads them after the walk. The steps (each +1 or -1) make one
// dword: b's step in the high word plus a's as a signed dword.
union SpanEnds {
  uint32_t ab;
  struct {
    int16_t a, b;
  } at;
};

template <FbOp op>
inline void fbSlopedRows(SlopedRows& r) {
  // The loop reaches its values on the stack, without a register.
  SpanEnds ends, cut;
  static_assert(__builtin_offsetof(SlopedRows, b) == 2 && __builtin_offsetof(SlopedRows, hi) == __builtin_offsetof(SlopedRows, lo) + 2, "dwords");
  __builtin_memcpy(&ends, &r.a, 4);
  __builtin_memcpy(&cut, &r.lo, 4);
  const uint32_t steps = (static_cast<uint32_t>(static_cast<uint16_t>(r.bStep)) << 16) + static_cast<uint32_t>(static_cast<int32_t>(r.aStep));
  uint16_t rest = 0;  // the rows of the second part
  register uint32_t row asm("ebp") = spanRowCounter(r.fbOffset, r.rows);
  WY700_SPAN_INK(WY700_SLOPED_ROWS, "7");
}

#undef WY700_SPAN_INK
#undef WY700_SPAN_MODE_PLOT
#undef WY700_SLOPED_ROWS
#undef WY700_SPAN_CUT
#undef WY700_SPAN_RUN
#undef WY700_SPAN_ROWS
#undef WY700_NEXT_ROW

}  // namespace wy700::platform

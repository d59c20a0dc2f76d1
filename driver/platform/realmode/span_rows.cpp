// Span-table rows in the DOS image: the table through FS, the frame buffer
// through GS (and ES for the string stores), every loop in registers.
#include "platform/platform.h"

namespace wy700::platform {

// The circle's step between rows. f falls by t (t then grows by 2); while f
// is outside 0 .. 2a - 1 (one unsigned compare) a moves: up while f >= 2a,
// down while f < 0, and the column with it. F, T, A2 name the registers or
// memory of f, t and 2a; AWAY and TOWARD move the column.
#define WY700_CIRCLE_STEP(F, T, A2, AWAY, TOWARD, top) \
  "subl " T ", " F "\n\t"                             \
  "addl $2, " T "\n\t"                                \
  "cmpl " A2 ", " F "\n\t"                            \
  "jb " top "\n\t"                                    \
  "testl " F ", " F "\n\t"                            \
  "js 31f\n"                                          \
  "30:\n\t"                                           \
  "subl " A2 ", " F "\n\t"                            \
  "addl $2, " A2 "\n\t" AWAY "\n\t"                   \
  "cmpl " A2 ", " F "\n\t"                            \
  "jae 30b\n\t"                                       \
  "jmp " top "\n"                                     \
  "31:\n\t" TOWARD "\n\t"                             \
  "subl $2, " A2 "\n\t"                               \
  "addl " A2 ", " F "\n\t"                            \
  "js 31b\n\t"                                        \
  "jmp " top "\n"

// Rows that nothing has recorded yet: min and max are the column. DIR is
// the column's step toward the centre.
void spanCircleRows(uint16_t seg, const SpanCircle& walk, bool left) {
  uint16_t si = walk.offset, rows = walk.rows;
  int16_t column = walk.column;
  const int16_t dir = left ? 1 : -1;
  int32_t f = walk.f, t = walk.t, twoA = walk.twoA;
  asm volatile(
      "movw %w[seg], %%fs\n"
      "1:\n\t"
      "movw %%bx, %%fs:(%%si)\n\t"
      "movw %%bx, %%fs:2(%%si)\n\t"
      "addw $4, %%si\n\t"
      "decw %%di\n\t"
      "jz 9f\n\t" WY700_CIRCLE_STEP("%%edx", "%%eax", "%%ecx", "subw %[dir], %%bx", "addw %[dir], %%bx", "1b")
      "9:"
      : "+S"(si), "+D"(rows), "+b"(column), "+d"(f), "+a"(t), "+c"(twoA)
      : [seg] "m"(seg), [dir] "m"(dir)
      : "cc", "memory");
}

// One row of the fill: BX = min, DX = max from the table, widened by the
// column and written back, cut to lo..hi, moved by the bias to device
// columns; DI the first byte, BX the last, CL and CH their masks (the
// span rows' end-mask table). A run of
// one byte gets both masks; otherwise the two end bytes get theirs and the
// DX bytes between them are inked from DI. Then the next row. The ink is
// the raster mode's: the masks go in through sites whose OR opcode
// SetXorMode rewrites, and a site in a short jump picks the whole bytes'
// code (dwords of ink, and for four or more one more dword that ends at the
// last byte's left, overlapping what is already set; inverted: dwords,
// then bytes).
#define WY700_FILL_ROW                                                 \
  "1:\n\t"                                                            \
  "movw %%fs:(%%si), %%bx\n\t"                                        \
  "movw %%fs:2(%%si), %%dx\n\t"                                       \
  "cmpw %[col], %%bx\n\tjle 2f\n\tmovw %[col], %%bx\n"                \
  "2:\n\t"                                                            \
  "cmpw %[col], %%dx\n\tjge 3f\n\tmovw %[col], %%dx\n"                \
  "3:\n\t"                                                            \
  "movw %%bx, %%fs:(%%si)\n\t"                                        \
  "movw %%dx, %%fs:2(%%si)\n\t"                                       \
  "cmpw %[lo], %%bx\n\tjge 4f\n\tmovw %[lo], %%bx\n"                  \
  "4:\n\t"                                                            \
  "cmpw %[hi], %%dx\n\tjle 5f\n\tmovw %[hi], %%dx\n"                  \
  "5:\n\t"                                                            \
  "cmpw %%dx, %%bx\n\t"                                               \
  "jg 8f\n\t"                                                         \
  "addw %[bias], %%bx\n\t"                                            \
  "addw %[bias], %%dx\n\t"                                            \
  "movw %%bx, %%di\n\tshrw $3, %%di\n\taddw %[row], %%di\n\t"         \
  "andw $7, %%bx\n\tmovb %c[masks](%%bx), %%cl\n\t"                   \
  "movw %%dx, %%bx\n\tshrw $3, %%dx\n\taddw %[row], %%dx\n\t"         \
  "andw $7, %%bx\n\tmovb %c[masks]+8(%%bx), %%ch\n\t"                   \
  "movw %%dx, %%bx\n\t"                                               \
  "subw %%di, %%dx\n\t"                                               \
  "jz 7f\n\t"                                                         \
  ".byte 0x65\n12:\torb %%cl, (%%di)\n\t" WY700_MODE_SITE("12b", "0x08", "0x30") \
  ".byte 0x65\n13:\torb %%ch, (%%bx)\n\t" WY700_MODE_SITE("13b", "0x08", "0x30") \
  "incw %%di\n\t"                                                     \
  "decw %%dx\n\t"                                                     \
  ".byte 0xEB\n14:\t.byte 17f - 15f\n15:\n\t" WY700_MODE_SITE("14b", "17f - 15b", "0") \
  "movw %%dx, %%cx\n\t"                                               \
  "shrw $2, %%cx\n\t"                                                 \
  "jz 6f\n"                                                           \
  "10:\n\t"                                                           \
  "notl %%gs:(%%di)\n\t"                                              \
  "addw $4, %%di\n\t"                                                 \
  "loopw 10b\n"                                                       \
  "6:\n\t"                                                            \
  "andw $3, %%dx\n\t"                                                 \
  "jz 8f\n"                                                           \
  "11:\n\t"                                                           \
  "notb %%gs:(%%di)\n\t"                                              \
  "incw %%di\n\t"                                                     \
  "decw %%dx\n\t"                                                     \
  "jnz 11b\n\t"                                                       \
  "jmp 8f\n"                                                          \
  "17:\n\t"                                                           \
  "movw %%dx, %%cx\n\t"                                               \
  "cmpw $4, %%cx\n\t"                                                 \
  "jb 18f\n\t"                                                        \
  "shrw $2, %%cx\n\t"                                                 \
  "rep stosl\n\t"                                                     \
  "movl %%eax, %%gs:-4(%%bx)\n"                                       \
  "8:\n\t"                                                            \
  "addw $4, %%si\n\t"                                                 \
  "addw $160, %[row]\n\t"                                             \
  "decw %[rows]\n\t"                                                  \
  "jz 9f\n\t"

#define WY700_FILL_TAIL                                               \
  "18:\n\t"                                                           \
  "rep stosb\n\t"                                                     \
  "jmp 8b\n"                                                          \
  "7:\n\t"                                                            \
  "andb %%ch, %%cl\n\t"                                               \
  ".byte 0x65\n16:\torb %%cl, (%%di)\n\t" WY700_MODE_SITE("16b", "0x08", "0x30") \
  "jmp 8b\n"

// f lives in EBP (saved around the loop by the compiler); the walk's and
// the fill's other values stay in their argument copies, where an
// instruction reaches them as cheaply. The ink is the raster mode's (the
// sites above), whatever op says.
void spanCircleFill(FbOp, uint16_t seg, SpanCircle walk, SpanFill fill, bool left) {
  uint16_t si = walk.offset;
  const int16_t dir = left ? 1 : -1;
  uint32_t ax, bx, cx, dx, di;
  asm volatile(
      "movw %w[seg], %%fs\n\t"
      "movw $0xA000, %%bx\n\t"
      "movw %%bx, %%gs\n\t"
      "movw %%bx, %%es\n\t"
      "movl %[f], %%ebp\n\t"
      "orl $-1, %%eax\n\t" WY700_FILL_ROW
      WY700_CIRCLE_STEP("%%ebp", "%[t]", "%[twoA]", "movw %[dir], %%bx\n\tsubw %%bx, %[col]",
                        "movw %[dir], %%bx\n\taddw %%bx, %[col]", "1b") WY700_FILL_TAIL
      "9:\n\t"
      "movw %%ds, %%bx\n\t"
      "movw %%bx, %%es"
      : "+S"(si), [rows] "+m"(walk.rows), [row] "+m"(fill.rowStart), [col] "+m"(walk.column), [t] "+m"(walk.t),
        [twoA] "+m"(walk.twoA), "=&a"(ax), "=&b"(bx), "=&c"(cx), "=&d"(dx), "=&D"(di)
      : [seg] "m"(seg), [f] "m"(walk.f), [lo] "m"(fill.lo), [hi] "m"(fill.hi), [bias] "m"(fill.bias), [dir] "m"(dir),
        [masks] "i"(kSpanEndMasks)
      : "ebp", "cc", "memory");
}

#undef WY700_FILL_TAIL
#undef WY700_FILL_ROW
#undef WY700_CIRCLE_STEP

}  // namespace wy700::platform

// The out-of-line parts of the real-mode platform seam: runs of bytes in the
// frame buffer, DOS and BIOS calls, and the memory functions the compiler
// may call on its own.
#include <stddef.h>

#include "platform/platform.h"

namespace wy700::platform {

namespace {

// ES:DI = the run, CX = its bytes, EAX = the pattern. One byte first when
// DI is odd, so that the 32-bit stores are word-aligned (the board's bus
// is 16 bits wide), then the dwords, then a word and a byte for the rest.
// ES is the driver's segment again afterwards (it always equals DS).
#define WY700_STORE_RUN                    \
  "testw $1, %%di\n\t"                     \
  "jz 1f\n\t"                               \
  "stosb\n\t"                               \
  "decw %%cx\n"                             \
  "1:\n\t"                                  \
  "movw %%cx, %w[rest]\n\t"                  \
  "shrw $2, %%cx\n\t"                       \
  "rep stosl\n\t"                            \
  "testb $2, %b[rest]\n\t"                   \
  "jz 2f\n\t"                               \
  "stosw\n"                                  \
  "2:\n\t"                                  \
  "testb $1, %b[rest]\n\t"                   \
  "jz 3f\n\t"                               \
  "stosb\n"                                  \
  "3:\n\t"

// The same for an inversion through GS, 16 bytes per round.
#define WY700_INVERT_RUN                                                        \
  "testw $1, %%di\n\t"                                                          \
  "jz 1f\n\t"                                                                    \
  "notb %%gs:(%%di)\n\t"                                                          \
  "incw %%di\n\t"                                                                 \
  "decw %%cx\n"                                                                  \
  "1:\n\t"                                                                       \
  "movw %%cx, %w[rest]\n\t"                                                       \
  "shrw $4, %%cx\n\t"                                                            \
  "jcxz 3f\n"                                                                    \
  "2:\n\t"                                                                       \
  "notl %%gs:(%%di)\n\tnotl %%gs:4(%%di)\n\tnotl %%gs:8(%%di)\n\tnotl %%gs:12(%%di)\n\t" \
  "addw $16, %%di\n\t"                                                            \
  "loop 2b\n"                                                                    \
  "3:\n\t"                                                                       \
  "testb $8, %b[rest]\n\tjz 4f\n\tnotl %%gs:(%%di)\n\tnotl %%gs:4(%%di)\n\taddw $8, %%di\n" \
  "4:\n\t"                                                                       \
  "testb $4, %b[rest]\n\tjz 5f\n\tnotl %%gs:(%%di)\n\taddw $4, %%di\n"                \
  "5:\n\t"                                                                       \
  "testb $2, %b[rest]\n\tjz 6f\n\tnotw %%gs:(%%di)\n\taddw $2, %%di\n"                \
  "6:\n\t"                                                                       \
  "testb $1, %b[rest]\n\tjz 7f\n\tnotb %%gs:(%%di)\n"                                 \
  "7:\n\t"

constexpr uint16_t FRAME_BUFFER = realmode::FRAME_BUFFER_SEGMENT;

// int 10h with everything the BIOS might disturb saved or declared.
#define WY700_BIOS_CALL "pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"

}  // namespace

// Each site is a word (the offset) and a word (the OR byte low, the XOR
// byte high): the byte for the mode is the second word shifted right by 0
// or 8. The image always holds sites, so the loop runs at least once.
void selectRasterOp(bool xorMode) {
  uint16_t si = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wy700ModeSitesStart)), ax, bx;
  asm volatile(
      "1:\n\t"
      "lodsw\n\t"
      "movw %%ax, %%bx\n\t"
      "lodsw\n\t"
      "shrw %%cl, %%ax\n\t"
      "movb %%al, (%%bx)\n\t"
      "cmpw %[end], %%si\n\t"
      "jb 1b"
      : "+S"(si), "=&a"(ax), "=&b"(bx)
      : "c"(static_cast<uint16_t>(xorMode ? 8 : 0)),
        [end] "g"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wy700ModeSitesEnd)))
      : "cc", "memory");
}

void fbFill(uint16_t off, uint16_t count, uint8_t value) {
  if (count == 0) return;
  uint16_t di = off, n = count, rest;
  uint16_t seg = FRAME_BUFFER;
  asm volatile("movw %w[seg], %%es\n\t" WY700_STORE_RUN "movw %%ds, %w[seg]\n\tmovw %w[seg], %%es"
               : "+D"(di), "+c"(n), [rest] "=&q"(rest), [seg] "+r"(seg)
               : "a"(value * 0x01010101u)
               : "cc", "memory");
}

void fbNot(uint16_t off, uint16_t count) {
  if (count == 0) return;
  uint16_t di = off, n = count, rest;
  asm volatile(WY700_INVERT_RUN : "+D"(di), "+c"(n), [rest] "=&q"(rest) : : "cc", "memory");
}

// ES is loaded once for all the rows.
__attribute__((noinline)) void fbFillRows(uint16_t off, uint16_t count, uint16_t rows, uint16_t stride,
                                          uint8_t value) {
  if (count == 0 || rows == 0) return;
  uint16_t start = off, rest, di, n;
  // Few registers are left over: the loop's constants stay in memory.
  uint16_t left = rows;
  const uint16_t seg = FRAME_BUFFER, step = stride, bytes = count;
  asm volatile(
      "movw %[seg], %%es\n"
      "0:\n\t"
      "movw %[start], %%di\n\t"
      "movw %[count], %%cx\n\t" WY700_STORE_RUN
      "addw %[stride], %[start]\n\t"
      "decw %[left]\n\t"
      "jnz 0b\n\t"
      "pushw %%ds\n\t"  // after the last use of a stack operand
      "popw %%es"
      : [start] "+r"(start), [left] "+m"(left), [rest] "=&q"(rest), "=&D"(di), "=&c"(n)
      : "a"(value * 0x01010101u), [seg] "m"(seg), [count] "m"(bytes), [stride] "m"(step)
      : "cc", "memory");
}

void fbNotRows(uint16_t off, uint16_t count, uint16_t rows, uint16_t stride) {
  if (count == 0) return;
  for (; rows != 0; --rows, off = static_cast<uint16_t>(off + stride)) fbNot(off, count);
}

namespace {

// One masked byte in each of `rows` (at least 1) rows, `stride` apart, in
// the span's ink: cleared, inverted, or in the raster mode (a site).
void fbColumn(FbOp op, uint16_t off, uint8_t mask, uint16_t rows, uint16_t stride) {
  uint16_t di = off, n = rows;
#define WY700_COLUMN(plot, value) \
  asm volatile("1:\n\t" plot "addw %w[s], %%di\n\tloop 1b" : "+D"(di), "+c"(n) : [m] "q"(value), [s] "r"(stride) : "cc", "memory")
  if (op == FbOp::Clear)
    WY700_COLUMN("andb %b[m], %%gs:(%%di)\n\t", static_cast<uint8_t>(~mask));
  else if (op == FbOp::Xor)
    WY700_COLUMN("xorb %b[m], %%gs:(%%di)\n\t", mask);
  else
    WY700_COLUMN(".byte 0x65\n2:\torb %b[m], (%%di)\n\t" WY700_MODE_SITE("2b", "0x08", "0x30"), mask);
#undef WY700_COLUMN
}

// Narrow spans filled in OR: each row's masked first byte, its `whole`
// bytes of 0xFF (words, then a byte), its masked last byte in one loop. ES
// is the frame buffer for the stores, GS for the masked bytes; DI points
// past the first byte. An odd byte count has its own loop, so no row tests
// it.
#define WY700_NARROW_ROWS(tail)                                                                               \
  asm volatile("movw %w[seg], %%es\n"                                                                         \
               "1:\n\t"                                                                                      \
               "orb %b[f], %%gs:-1(%%di)\n\t"                                                                \
               "movw %[words], %%cx\n\t"                                                                     \
               "rep stosw\n\t" tail "orb %b[l], %%gs:(%%di)\n\t"                                           \
               "addw %[skip], %%di\n\t"                                                                      \
               "decw %[left]\n\t"                                                                            \
               "jnz 1b\n\t"                                                                                  \
               "pushw %%ds\n\t"                                                                              \
               "popw %%es"                                                                                   \
               : "+D"(di), "=&c"(cx), [left] "+rm"(left)                                                     \
               : "a"(0xFFFF), [f] "q"(first), [l] "q"(last), [words] "g"(words), [skip] "g"(skip),          \
                 [seg] "r"(FRAME_BUFFER)                                                                     \
               : "cc", "memory")

void fbNarrowRows(uint16_t off, uint16_t rows, uint16_t stride, uint8_t first, uint16_t whole, uint8_t last) {
  uint16_t di = static_cast<uint16_t>(off + 1), cx, left = rows;
  const uint16_t skip = static_cast<uint16_t>(stride - whole), words = static_cast<uint16_t>(whole >> 1);
  if (whole & 1)
    WY700_NARROW_ROWS("stosb\n\t");
  else
    WY700_NARROW_ROWS("");
}
#undef WY700_NARROW_ROWS

}  // namespace

// Full first and last bytes join the whole bytes' aligned stores, so that
// rows as wide as the screen, given as one span, are one run.
void fbRowSpans(FbOp op, uint16_t off, uint16_t rows, uint16_t stride, uint8_t first, uint16_t whole,
                uint8_t last) {
  if (last == 0) {
    fbColumn(op, off, first, rows, stride);
    return;
  }
  const bool invert = op == FbOp::Xor || (op == FbOp::Mode && rasterModeIsXor());
  if (op == FbOp::Mode && !invert && whole < NARROW_ROW_BYTES) {
    fbNarrowRows(off, rows, stride, first, whole, last);
    return;
  }
  if (first == 0xFF) {
    ++whole;
  } else {
    fbColumn(op, off, first, rows, stride);
    ++off;
  }
  if (last == 0xFF) {
    ++whole;
    last = 0;
  }
  if (invert)
    fbNotRows(off, whole, rows, stride);
  else
    fbFillRows(off, whole, rows, stride, op == FbOp::Clear ? 0x00 : 0xFF);
  if (last != 0) fbColumn(op, static_cast<uint16_t>(off + whole), last, rows, stride);
}

// EDX:EAX holds eight source bytes, the first in the top byte of EDX: a
// full block is read two bytes a word, fewer are shifted in at AL one by
// one (then 0 for the rest). Three exchanges of ever larger sub-blocks,
// each d = (v ^ (v >> s)) & m; v ^= d ^ (d << s) (the last one between the
// halves), turn the 8 x 8 pixels into their columns, and the top byte of
// EDX is written first, each next one rotated into DL, then those of EAX
// the same way. The record is reached through BP (SS = DS), the built
// image through ES, which is the driver's own segment again afterwards.
#define WY700_READ_PAIR(h, l)                                          \
  "movb %%fs:(%%si), %%" h "\n\taddw %%bx, %%si\n\t"                    \
  "movb %%fs:(%%si), %%" l "\n\taddw %%bx, %%si\n\t"
#define WY700_EXCHANGE(r, shift, mask)                                                    \
  "movl %%e" r "x, %%ebx\n\tshrl $" shift ", %%ebx\n\txorl %%e" r "x, %%ebx\n\t"        \
  "andl $" mask ", %%ebx\n\txorl %%ebx, %%e" r "x\n\tshll $" shift ", %%ebx\n\txorl %%ebx, %%e" r "x\n\t"
void farQuarterTurn(QuarterTurn& t) {
  uint32_t at = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&t));
  asm volatile(
      "movw %%ax, %%bp\n\t"
      "pushw %%es\n\t"
      "movw (%%bp), %%fs\n\t"
      "movw 6(%%bp), %%es\n"
      "0:\n\t"
      "movw 2(%%bp), %%ax\n\t"
      "movw %%ax, 16(%%bp)\n\t"
      "movw 12(%%bp), %%ax\n\t"
      "movw %%ax, 18(%%bp)\n\t"
      "movw 8(%%bp), %%di\n"
      "1:\n\t"
      "movw 16(%%bp), %%si\n\t"
      "movw 4(%%bp), %%bx\n\t"
      "cmpw $8, 14(%%bp)\n\t"
      "jb 2f\n\t"
      WY700_READ_PAIR("dh", "dl") "shll $16, %%edx\n\t" WY700_READ_PAIR("dh", "dl")
      WY700_READ_PAIR("ah", "al") "shll $16, %%eax\n\t" WY700_READ_PAIR("ah", "al")
      "jmp 4f\n"
      "2:\n\t"
      "movb 14(%%bp), %%cl\n\t"
      "xorl %%eax, %%eax\n\t"
      "xorl %%edx, %%edx\n\t"
      "movb $8, %%ch\n"
      "3:\n\t"
      "shldl $8, %%eax, %%edx\n\t"
      "shll $8, %%eax\n\t"
      "testb %%cl, %%cl\n\t"
      "jz 5f\n\t"
      "movb %%fs:(%%si), %%al\n\t"
      "addw %%bx, %%si\n\t"
      "decb %%cl\n"
      "5:\n\t"
      "decb %%ch\n\t"
      "jnz 3b\n"
      "4:\n\t"
      // The first two exchanges stay within each half: EDX, then EAX.
      "movb $2, %%ch\n"
      "10:\n\t"
      WY700_EXCHANGE("d", "7", "0x00AA00AA") WY700_EXCHANGE("d", "14", "0x0000CCCC")
      "xchgl %%eax, %%edx\n\t"
      "decb %%ch\n\t"
      "jnz 10b\n\t"
      "movl %%eax, %%ebx\n\t"
      "shrl $4, %%ebx\n\t"
      "xorl %%edx, %%ebx\n\t"
      "andl $0x0F0F0F0F, %%ebx\n\t"
      "xorl %%ebx, %%edx\n\t"
      "shll $4, %%ebx\n\t"
      "xorl %%ebx, %%eax\n\t"
      // SI bytes to write: CX of them from EDX, the rest from EAX.
      "movw 10(%%bp), %%bx\n\t"
      "movw $8, %%si\n\t"
      "cmpw %%si, 18(%%bp)\n\t"
      "jae 6f\n\t"
      "movw 18(%%bp), %%si\n"
      "6:\n\t"
      "subw %%si, 18(%%bp)\n\t"
      "movw $4, %%cx\n\t"
      "cmpw %%cx, %%si\n\t"
      "jae 7f\n\t"
      "movw %%si, %%cx\n"
      "7:\n\t"
      "subw %%cx, %%si\n"
      "8:\n\t"
      "roll $8, %%edx\n\t"
      "movb %%dl, %%es:(%%di)\n\t"
      "addw %%bx, %%di\n\t"
      "loop 8b\n\t"
      "movl %%eax, %%edx\n\t"
      "xchgw %%si, %%cx\n\t"
      "jcxz 9f\n\t"
      "jmp 8b\n"
      "9:\n\t"
      // A last block of fewer columns leaves DI short of the next block,
      // which there is none of.
      "incw 16(%%bp)\n\t"
      "cmpw $0, 18(%%bp)\n\t"
      "jnz 1b\n\t"
      // The next eight rows build the next byte column.
      "incw 8(%%bp)\n\t"
      "movw 4(%%bp), %%ax\n\t"
      "shlw $3, %%ax\n\t"
      "addw %%ax, 2(%%bp)\n\t"
      "subw $8, 14(%%bp)\n\t"
      "ja 0b\n\t"
      "popw %%es"
      : "+a"(at)
      :
      : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
}
#undef WY700_READ_PAIR
#undef WY700_EXCHANGE

// The flip's rows: one string move each, from FS to ES, each byte read
// before it is written; the record reached through BP.
void farFlipRows(ReversedRows& r) {
  uint32_t at = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&r));
  asm volatile(
      "movw %%ax, %%bp\n\t"
      "pushw %%es\n\t"
      "movw (%%bp), %%fs\n\t"
      "movw 4(%%bp), %%es\n"
      "1:\n\t"
      "movw 2(%%bp), %%si\n\t"
      "movw 6(%%bp), %%di\n\t"
      "movw 8(%%bp), %%cx\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
      "movw 8(%%bp), %%ax\n\t"
      "subw %%ax, 2(%%bp)\n\t"
      "addw %%ax, 6(%%bp)\n\t"
      "decw 10(%%bp)\n\t"
      "jnz 1b\n\t"
      "popw %%es"
      : "+a"(at)
      :
      : "ecx", "esi", "edi", "ebp", "cc", "memory");
}

// The half turn's rows, the record reached through BP and the built image
// through ES as for the quarter turn. Each row takes rowBytes + 1 steps:
// a source byte read (0 at the last step) and bit-reversed a nibble at a
// time through the table, shifted into the window in DX, and from the
// second step on the window's byte written.
namespace {
constexpr uint8_t NIBBLE_REVERSED[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                         0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};
}  // namespace

void farHalfTurnRows(ReversedRows& h) {
  uint32_t at = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&h));
  const uint32_t table = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(NIBBLE_REVERSED));
  asm volatile(
      "movw %%ax, %%bp\n\t"
      "pushw %%es\n\t"
      "movw (%%bp), %%fs\n\t"
      "movw 4(%%bp), %%es\n\t"
      "movb 12(%%bp), %%cl\n"
      "1:\n\t"
      "movw 2(%%bp), %%si\n\t"
      "movw 6(%%bp), %%di\n\t"
      "xorw %%dx, %%dx\n\t"
      "movb 8(%%bp), %%ch\n\t"
      "incb %%ch\n"
      "2:\n\t"
      "xorb %%al, %%al\n\t"
      "cmpb $1, %%ch\n\t"
      "je 3f\n\t"
      "movb %%fs:(%%si), %%al\n\t"
      "decw %%si\n\t"
      "movb %%al, %%ah\n\t"
      "andb $0x0F, %%al\n\t"
      "xlatb\n\t"
      "shlb $4, %%al\n\t"
      "xchgb %%al, %%ah\n\t"
      "shrb $4, %%al\n\t"
      "xlatb\n\t"
      "orb %%ah, %%al\n"
      "3:\n\t"
      "movb %%dl, %%dh\n\t"
      "movb %%al, %%dl\n\t"
      "cmpb 8(%%bp), %%ch\n\t"
      "ja 4f\n\t"
      "movw %%dx, %%ax\n\t"
      "shrw %%cl, %%ax\n\t"
      "movb %%al, %%es:(%%di)\n\t"
      "incw %%di\n"
      "4:\n\t"
      "decb %%ch\n\t"
      "jnz 2b\n\t"
      "movw 8(%%bp), %%ax\n\t"
      "addw %%ax, 2(%%bp)\n\t"
      "subw %%ax, 6(%%bp)\n\t"
      "decw 10(%%bp)\n\t"
      "jnz 1b\n\t"
      "popw %%es"
      : "+a"(at)
      : "b"(table)
      : "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
}

// One blit row after another, the record reached through BP (SS = DS).
// Its fields become the loop's own once the row is cut to the screen:
// `count` the byte count of a row's odd bytes (low byte) and of its 32-bit
// words (high byte), `stride` what takes SI from the end of one row to the
// start of the next, `from` the same for DI, `rows` the rows left, `x` the
// two flags of a shifted row's ends (below). An aligned row is its odd bytes
// one at a time, then 32-bit words. A shifted row keeps the byte before in
// DL: its odd bytes are (DL:byte) >> CL, and each 32-bit word is read,
// turned big-endian (a 386 has no bswap: two byte exchanges and a
// rotate), shifted with the tail of the word before coming in from EDX,
// and turned back. CH counts the bytes or words of a row.
#define WY700_BLIT_PLOT(op, r) ".byte 0x65\n9:\t" op " " r ", (%%di)\n\t"
#define WY700_BLIT_PLOT_B WY700_BLIT_PLOT("orb", "%%al") WY700_MODE_SITE("9b", "0x08", "0x30")
#define WY700_BLIT_PLOT_L(r) ".byte 0x65, 0x66\n9:\torw %%" r ", (%%di)\n\t" WY700_MODE_SITE("9b", "0x09", "0x31")
void fbBlitRows(FbBlit& b) {
  uint32_t at = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&b));
  asm volatile(
      "movw %%ax, %%bp\n\t"
      "movw 2(%%bp), %%fs\n\t"
      "movw 4(%%bp), %%si\n\t"
      "movw (%%bp), %%di\n\t"
      "movw 12(%%bp), %%cx\n\t"
      "movw %%cx, %%dx\n\t"
      "sarw $3, %%dx\n\t"
      "andb $7, %%cl\n\t"
      "addw %%dx, %%di\n\t"
      // BL: the row starts left of the screen, in byte column -1, with
      // the tail of its first byte. BH: a shifted row that ends on the
      // screen writes the tail of its last byte (frame-buffer byte column
      // + count). DX: the bytes a row reads.
      "xorw %%bx, %%bx\n\t"
      "testw %%dx, %%dx\n\t"
      "jns 1f\n\t"
      "incw %%si\n\t"
      "incw %%di\n\t"
      "incb %%bl\n"
      "1:\n\t"
      "addw 10(%%bp), %%dx\n\t"
      "cmpw $160, %%dx\n\t"
      "jb 2f\n\t"
      "movw $160, %%dx\n\t"
      "jmp 3f\n"
      "2:\n\t"
      "testb %%cl, %%cl\n\t"
      "setnz %%bh\n"
      "3:\n\t"
      "movw %%bx, 12(%%bp)\n\t"
      "movw %%di, %%ax\n\t"
      "subw (%%bp), %%ax\n\t"
      "subw %%ax, %%dx\n\t"
      "movw %%dx, 10(%%bp)\n\t"
      // CH: words, unless the source may be the frame buffer (segment
      // 0x9001..0xAF9F) or the last row ends past offset 0x10000.
      "xorb %%ch, %%ch\n\t"
      "movw 2(%%bp), %%ax\n\t"
      "subw $0x9001, %%ax\n\t"
      "cmpw $0x1F9F, %%ax\n\t"
      "jb 5f\n\t"
      "movw 8(%%bp), %%ax\n\t"
      "decw %%ax\n\t"
      "mulw 6(%%bp)\n\t"
      "addw %%si, %%ax\n\t"
      "adcw $0, %%dx\n\t"
      "addw 10(%%bp), %%ax\n\t"
      "adcw $0, %%dx\n\t"
      "jz 4f\n\t"
      "decw %%dx\n\t"
      "jnz 5f\n\t"
      "testw %%ax, %%ax\n\t"
      "jnz 5f\n"
      "4:\n\t"
      "incb %%ch\n"
      "5:\n\t"
      "movw 10(%%bp), %%ax\n\t"
      "movw 6(%%bp), %%dx\n\t"
      "subw %%ax, %%dx\n\t"
      "movw %%dx, 6(%%bp)\n\t"
      "movw $160, %%dx\n\t"
      "subw %%ax, %%dx\n\t"
      "movw %%dx, 4(%%bp)\n\t"
      // A row reads at most 161 bytes, so AH is 0: without words every
      // byte is an odd one.
      "testb %%ch, %%ch\n\t"
      "jz 6f\n\t"
      "movb %%al, %%ah\n\t"
      "shrb $2, %%ah\n\t"
      "andb $3, %%al\n"
      "6:\n\t"
      "movw %%ax, 10(%%bp)\n\t"
      "testb %%cl, %%cl\n\t"
      "jnz 20f\n"
      "10:\n\t"
      "movzbw 10(%%bp), %%cx\n\t"
      "jcxz 12f\n"
      "11:\n\t"
      "lodsb %%fs:(%%si), %%al\n\t" WY700_BLIT_PLOT_B
      "incw %%di\n\t"
      "loop 11b\n"
      "12:\n\t"
      "movzbw 11(%%bp), %%cx\n\t"
      "jcxz 14f\n"
      "13:\n\t"
      "lodsl %%fs:(%%si), %%eax\n\t" WY700_BLIT_PLOT_L("ax")
      "addw $4, %%di\n\t"
      "loop 13b\n"
      "14:\n\t"
      "addw 6(%%bp), %%si\n\t"
      "addw 4(%%bp), %%di\n\t"
      "decw 8(%%bp)\n\t"
      "jnz 10b\n\t"
      "jmp 30f\n"
      "20:\n\t"
      "xorl %%edx, %%edx\n\t"
      "testb $1, 12(%%bp)\n\t"
      "jz 21f\n\t"
      "movb %%fs:-1(%%si), %%dl\n"
      "21:\n\t"
      "movb 10(%%bp), %%ch\n\t"
      "testb %%ch, %%ch\n\t"
      "jz 23f\n"
      "22:\n\t"
      "lodsb %%fs:(%%si), %%al\n\t"
      "movb %%dl, %%ah\n\t"
      "movb %%al, %%dl\n\t"
      "shrw %%cl, %%ax\n\t" WY700_BLIT_PLOT_B
      "incw %%di\n\t"
      "decb %%ch\n\t"
      "jnz 22b\n"
      "23:\n\t"
      "movb 11(%%bp), %%ch\n\t"
      "testb %%ch, %%ch\n\t"
      "jz 25f\n"
      "24:\n\t"
      "lodsl %%fs:(%%si), %%eax\n\t"
      "xchgb %%al, %%ah\n\t"
      "roll $16, %%eax\n\t"
      "xchgb %%al, %%ah\n\t"
      "movl %%eax, %%ebx\n\t"
      "shrdl %%cl, %%edx, %%ebx\n\t"
      "movl %%eax, %%edx\n\t"
      "xchgb %%bl, %%bh\n\t"
      "roll $16, %%ebx\n\t"
      "xchgb %%bl, %%bh\n\t" WY700_BLIT_PLOT_L("bx")
      "addw $4, %%di\n\t"
      "decb %%ch\n\t"
      "jnz 24b\n"
      "25:\n\t"
      "testb $1, 13(%%bp)\n\t"
      "jz 26f\n\t"
      "movb %%dl, %%ah\n\t"
      "xorb %%al, %%al\n\t"
      "shrw %%cl, %%ax\n\t" WY700_BLIT_PLOT_B
      "26:\n\t"
      "addw 6(%%bp), %%si\n\t"
      "addw 4(%%bp), %%di\n\t"
      "decw 8(%%bp)\n\t"
      "jnz 20b\n"
      "30:"
      : "+a"(at)
      :
      : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
}
#undef WY700_BLIT_PLOT
#undef WY700_BLIT_PLOT_B
#undef WY700_BLIT_PLOT_L

#undef WY700_STORE_RUN
#undef WY700_INVERT_RUN

// The screen copies: string moves with 16-bit addressing (SI, DI, CX), a
// row as 32-bit words and up to three bytes. The callers keep every row
// within its segment (a word access across the end of one would fault).
namespace {

// One row from SEG:SI to ES:DI, the source segment given as a prefix; %4
// is the row's length in bytes, %6 what to add to the frame-buffer offset
// (`next`) to reach the next row. ES is the driver's own segment (= DS)
// again afterwards; nothing stays pushed while the loop runs, so a stack
// operand stays where it was.
#define WY700_COPY_RECT(setSegments, source, next)                    \
  asm volatile(setSegments                                            \
               "1:\n\t"                                               \
               "movw %w4, %%cx\n\t"                                   \
               "shrw $2, %%cx\n\t"                                    \
               "rep movsl %%" source ":(%%si), %%es:(%%di)\n\t"       \
               "movw %w4, %%cx\n\t"                                   \
               "andw $3, %%cx\n\t"                                    \
               "rep movsb %%" source ":(%%si), %%es:(%%di)\n\t"       \
               "addw %6, " next "\n\t"                                \
               "decw %w3\n\t"                                         \
               "jnz 1b\n\t"                                           \
               "pushw %%ds\n\t"                                       \
               "popw %%es"                                           \
               : "+S"(from), "+D"(to), "=&c"(cx), "+r"(rows)          \
               : "r"(bytesPerRow), "r"(seg), "g"(skip)                \
               : "memory", "cc")

}  // namespace

// GS:SI (the frame buffer, selected by the caller) -> ES:DI.
void fbCopyRectToFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                     uint16_t farOff) {
  if (rows == 0 || bytesPerRow == 0) return;
  const uint16_t skip = static_cast<uint16_t>(stride - bytesPerRow);
  uint16_t from = off, to = farOff, cx;
  WY700_COPY_RECT("movw %w5, %%es\n\t", "gs", "%%si");
}

// FS:SI -> ES:DI (the frame buffer).
void fbCopyRectFromFar(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows, uint16_t seg,
                       uint16_t farOff) {
  if (rows == 0 || bytesPerRow == 0) return;
  const uint16_t skip = static_cast<uint16_t>(stride - bytesPerRow);
  uint16_t from = farOff, to = off, cx;
  WY700_COPY_RECT("movw %w5, %%fs\n\tpushw $0xA000\n\tpopw %%es\n\t", "fs", "%%di");
}

#undef WY700_COPY_RECT

// The words up to the end of the segment as one block store, then on from
// offset 0 (DI wraps by itself); a word at offset 0xFFFF (which a 386 would
// fault on) as two bytes. DX: the words the next store may take.
void farFill16(uint16_t seg, uint16_t off, uint16_t words, uint16_t value) {
  uint16_t di = off, cx = words, dx;
  asm volatile(
      "movw %w[seg], %%es\n"
      "1:\n\t"
      "jcxz 4f\n\t"
      "cmpw $0xFFFF, %%di\n\t"
      "jne 2f\n\t"
      "stosb\n\t"
      "xchgb %%al, %%ah\n\t"
      "stosb\n\t"
      "xchgb %%al, %%ah\n\t"
      "decw %%cx\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "movw %%di, %%dx\n\t"
      "negw %%dx\n\t"
      "shrw $1, %%dx\n\t"
      "jnz 3f\n\t"
      "movw $0x8000, %%dx\n"  // from offset 0: the whole segment
      "3:\n\t"
      "cmpw %%dx, %%cx\n\t"
      "jae 5f\n\t"
      "movw %%cx, %%dx\n"
      "5:\n\t"
      "subw %%dx, %%cx\n\t"
      "xchgw %%dx, %%cx\n\t"
      "rep stosw\n\t"
      "xchgw %%dx, %%cx\n\t"
      "jmp 1b\n"
      "4:\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx), "=&d"(dx)
      : "a"(value), [seg] "r"(seg)
      : "cc", "memory");
}

// Table fills. DI runs as a 16-bit offset from `off` (the caller keeps the
// fill inside the segment); ES is the driver's segment again afterwards.

// Two counting words per store, two stores per round (`words` is a
// multiple of 4).
void farFillCounting16(uint16_t seg, uint16_t off, uint16_t words, uint16_t first) {
  uint16_t di = off, rounds = static_cast<uint16_t>(words >> 2);
  uint32_t value = first | (static_cast<uint32_t>(first + 1) << 16);
  asm volatile(
      "movw %w[seg], %%es\n"
      "1:\n\t"
      "stosl\n\t"
      "addl %[step], %%eax\n\t"
      "stosl\n\t"
      "addl %[step], %%eax\n\t"
      "loop 1b\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(di), "+c"(rounds), "+a"(value)
      : [seg] "r"(seg), [step] "r"(0x00020002u)
      : "cc", "memory");
}

void farFillSteps16(uint16_t seg, uint16_t off, uint16_t runWords, uint16_t runs, uint16_t first) {
  if (runs == 0 || runWords == 0) return;
  uint16_t di = off, cx, left = runs;
  uint16_t value = first;
  asm volatile(
      "movw %w[seg], %%es\n"
      "1:\n\t"
      "movw %[run], %%cx\n\t"
      "rep stosw\n\t"
      "incw %%ax\n\t"
      "decw %[left]\n\t"
      "jnz 1b\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(di), "=&c"(cx), "+a"(value), [left] "+r"(left)
      : [seg] "r"(seg), [run] "r"(runWords)
      : "cc", "memory");
}

DosAllocation dosAllocate(uint16_t paragraphs) {
  uint16_t ax = 0x4800;
  uint16_t bx = paragraphs;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "=@ccc"(carry) : : "memory");
  if (!carry) return {true, ax, 0, 0};
  return {false, 0, ax, bx};
}

void dosFree(uint16_t segment) {
  uint16_t ax = 0x4900;
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax)
               : "r"(segment)
               : "cc", "memory");
}

void dosResize(uint16_t segment, uint16_t paragraphs) {
  uint16_t ax = 0x4A00;
  uint16_t bx = paragraphs;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax), "+b"(bx)
               : "r"(segment)
               : "cc", "memory");
}

// DS:DX = the text; DS is the driver's segment while driver code runs.
void dosPrint(const char* dollarTerminated) {
  uint16_t ax = 0x0900;
  asm volatile("int $0x21" : "+a"(ax) : "d"(dollarTerminated) : "cc", "memory");
}

void biosReadVideoState(uint8_t& mode, uint8_t& page) {
  uint16_t ax = 0x0F00;
  uint16_t bx;
  asm volatile(WY700_BIOS_CALL
               : "+a"(ax), "=b"(bx)
               :
               : "ecx", "edx", "esi", "edi", "cc", "memory");
  mode = static_cast<uint8_t>(ax);
  page = static_cast<uint8_t>(bx >> 8);
}

void biosSetMode(uint8_t mode) {
  uint16_t ax = mode;  // AH = 00h
  asm volatile(WY700_BIOS_CALL
               : "+a"(ax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
}

void biosSelectPage(uint8_t page) {
  uint16_t ax = static_cast<uint16_t>(0x0500 | page);
  asm volatile(WY700_BIOS_CALL
               : "+a"(ax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
}

void biosSetCursor(uint8_t page, uint8_t row, uint8_t column) {
  uint16_t ax = 0x0200;
  uint16_t bx = static_cast<uint16_t>(page << 8);
  uint16_t dx = static_cast<uint16_t>((row << 8) | column);
  asm volatile(WY700_BIOS_CALL
               : "+a"(ax), "+b"(bx), "+d"(dx)
               :
               : "ecx", "esi", "edi", "cc", "memory");
}

#undef WY700_BIOS_CALL

}  // namespace wy700::platform

// The compiler may emit calls to these for copies and fills of objects.
// DS = ES = SS inside the driver, so the string instructions reach the
// driver's own memory; the direction flag is clear (the entry stub clears it).
extern "C" {

void* memcpy(void* dest, const void* src, size_t n) {
  void* d = dest;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dest;
}

void* memmove(void* dest, const void* src, size_t n) {
  if (dest <= src || static_cast<const char*>(src) + n <= static_cast<char*>(dest))
    return memcpy(dest, src, n);
  void* d = static_cast<char*>(dest) + n - 1;
  const void* s = static_cast<const char*>(src) + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return dest;
}

void* memset(void* dest, int value, size_t n) {
  void* d = dest;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return dest;
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (; n != 0; --n, ++p, ++q)
    if (*p != *q) return *p < *q ? -1 : 1;
  return 0;
}

}  // extern "C"

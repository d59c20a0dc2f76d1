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

// EDX:EAX is the column. Eight bytes go straight into the byte halves,
// two words at a time; fewer are shifted in at AL one by one (then 0 for
// the rest), or out from the top of EDX.
ByteColumn farReadColumn8(uint16_t seg, uint16_t off, uint16_t stride, uint8_t count) {
  uint32_t high, low, si = off, cx = count | 8u << 8;
#define WY700_READ_PAIR(h, l)                                          \
  "movb %%fs:(%%si), %%" h "\n\taddw %w[stride], %%si\n\t"              \
  "movb %%fs:(%%si), %%" l "\n\taddw %w[stride], %%si\n\t"
  asm volatile(
      "movw %w[seg], %%fs\n\t"
      "cmpb $8, %%cl\n\t"
      "jne 3f\n\t"
      WY700_READ_PAIR("dh", "dl") "shll $16, %%edx\n\t" WY700_READ_PAIR("dh", "dl")
      WY700_READ_PAIR("ah", "al") "shll $16, %%eax\n\t" WY700_READ_PAIR("ah", "al")
      "jmp 4f\n"
      "3:\n\t"
      "xorl %%eax, %%eax\n\t"
      "xorl %%edx, %%edx\n"
      "1:\n\t"
      "shldl $8, %%eax, %%edx\n\t"
      "shll $8, %%eax\n\t"
      "testb %%cl, %%cl\n\t"
      "jz 2f\n\t"
      "movb %%fs:(%%si), %%al\n\t"
      "addw %w[stride], %%si\n\t"
      "decb %%cl\n"
      "2:\n\t"
      "decb %%ch\n\t"
      "jnz 1b\n"
      "4:"
      : "=d"(high), "=a"(low), "+S"(si), "+c"(cx)
      : [seg] "r"(seg), [stride] "r"(stride)
      : "cc");
#undef WY700_READ_PAIR
  return {high, low};
}

void farWriteColumn8(uint16_t seg, uint16_t off, uint16_t stride, const ByteColumn& column, uint8_t count) {
  uint32_t high = column.high, low = column.low, di = off, cx = count, bx;
#define WY700_WRITE_TOP(r)                                                      \
  "roll $8, %%e" r "x\n\tmovb %%" r "l, %%fs:(%%di)\n\taddw %[stride], %%di\n\t"
  asm volatile(
      "movw %[seg], %%fs\n\t"
      "cmpb $8, %%cl\n\t"
      "jne 1f\n\t"
      WY700_WRITE_TOP("d") WY700_WRITE_TOP("d") WY700_WRITE_TOP("d") WY700_WRITE_TOP("d")
      WY700_WRITE_TOP("a") WY700_WRITE_TOP("a") WY700_WRITE_TOP("a") WY700_WRITE_TOP("a")
      "jmp 2f\n"
      "1:\n\t"
      "movl %%edx, %%ebx\n\t"
      "shrl $24, %%ebx\n\t"
      "movb %%bl, %%fs:(%%di)\n\t"
      "shldl $8, %%eax, %%edx\n\t"
      "shll $8, %%eax\n\t"
      "addw %[stride], %%di\n\t"
      "loopl 1b\n"
      "2:"
      : "+d"(high), "+a"(low), "+D"(di), "+c"(cx), "=&b"(bx)
      : [seg] "m"(seg), [stride] "m"(stride)
      : "cc", "memory");
#undef WY700_WRITE_TOP
}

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

// Native implementation of the platform seam: the driver runs as ordinary
// code against a simulated PC (see pc/). Memory accesses go straight into
// the simulated PC's real-mode memory; services are forwarded to it.
#pragma once

#include <stdint.h>
#include <string.h>

#include <cstring>

#include "platform/platform_types.h"
#include "platform/services.h"

namespace wy700::platform {

// Base of the simulated PC's memory; bound by the native host.
extern uint8_t* nativeMemory;

inline uint32_t linearAddress(uint16_t seg, uint16_t off) {
  return (static_cast<uint32_t>(seg) << 4) + off;
}

constexpr uint32_t kFrameBufferLinear = 0xA0000;
constexpr uint16_t kFrameBufferBytes = 64000;

// With WY700_READ_GUARD (the native build of the tests and tools) every far
// and frame-buffer read is checked while the host has armed the simulated
// PC's read guard; a read outside what the call may read is noted there and
// the host fails the call once it has returned.
//
// The readable range that held the last checked read is kept here
// (guardHitBegin, guardHitSize; size 0 when there is none): a read inside
// it needs no search of the ranges, and runs of reads such as a span
// table's rows stay inside one range. guardHitWords is the count of
// offsets in it where a whole word fits (size - 1, or 0). While the guard
// is disarmed both cover all memory, so a far read is one test either way.
#if defined(WY700_READ_GUARD)
extern bool readGuardArmed;
extern uint32_t guardHitBegin;
extern uint32_t guardHitSize;
extern uint32_t guardHitWords;
void noteGuardedRead(uint32_t linear);
inline void checkFarRead(uint32_t linear) {
  if (linear - guardHitBegin >= guardHitSize) noteGuardedRead(linear);
}
// Both bytes of a word: one test when the word lies in the kept range.
inline void checkFarReadWord(uint32_t linear) {
  if (linear - guardHitBegin >= guardHitWords) {
    checkFarRead(linear);
    checkFarRead(linear + 1);
  }
}
// The frame buffer is always readable: only an offset past it is checked.
inline void checkFrameBufferRead(uint16_t off) {
  if (off >= kFrameBufferBytes && readGuardArmed) noteGuardedRead(kFrameBufferLinear + off);
}
#else
inline void checkFarRead(uint32_t) {}
inline void checkFarReadWord(uint32_t) {}
inline void checkFrameBufferRead(uint16_t) {}
#endif

inline uint8_t farRead8(uint16_t seg, uint16_t off) {
  const uint32_t linear = linearAddress(seg, off);
  checkFarRead(linear);
  return nativeMemory[linear];
}
inline void farWrite8(uint16_t seg, uint16_t off, uint8_t value) {
  nativeMemory[linearAddress(seg, off)] = value;
}
// A word at offset 0xFFFF wraps to offset 0 of the same segment; every
// other word is one little-endian access.
inline uint16_t farRead16(uint16_t seg, uint16_t off) {
  if (off == 0xFFFF) return static_cast<uint16_t>(farRead8(seg, off) | (farRead8(seg, 0) << 8));
  const uint32_t linear = linearAddress(seg, off);
  checkFarReadWord(linear);
  const uint8_t* p = nativeMemory + linear;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void farWrite16(uint16_t seg, uint16_t off, uint16_t value) {
  if (off == 0xFFFF) {
    farWrite8(seg, off, static_cast<uint8_t>(value));
    farWrite8(seg, 0, static_cast<uint8_t>(value >> 8));
    return;
  }
  // One word store on this little-endian machine: a later word read of it
  // is forwarded from the store, which two byte stores would prevent.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  std::memcpy(nativeMemory + linearAddress(seg, off), &value, 2);
}
inline void farFill16(uint16_t seg, uint16_t off, uint16_t words, uint16_t value) {
  for (uint16_t i = 0; i < words; ++i) {
    farWrite16(seg, off, value);
    off = static_cast<uint16_t>(off + 2);
  }
}

// Table fills (the ZoomTable): the same words the image's block stores write.
inline void farFillCounting16(uint16_t seg, uint16_t off, uint16_t words, uint16_t first) {
  for (uint16_t i = 0; i < words; ++i) farWrite16(seg, static_cast<uint16_t>(off + 2 * i), static_cast<uint16_t>(first + i));
}
inline void farFillSteps16(uint16_t seg, uint16_t off, uint16_t runWords, uint16_t runs, uint16_t first) {
  for (uint16_t r = 0; r < runs; ++r) {
    farFill16(seg, off, runWords, static_cast<uint16_t>(first + r));
    off = static_cast<uint16_t>(off + 2 * runWords);
  }
}

// The frame buffer as a local pointer: stores through it cannot change the
// pointer, so runs compile to block stores.
inline uint8_t* frameBufferBytes() { return nativeMemory + kFrameBufferLinear; }

inline void selectFrameBuffer() {}
inline uint8_t fbRead(uint16_t off) {
  checkFrameBufferRead(off);
  return frameBufferBytes()[off];
}
inline void fbWrite(uint16_t off, uint8_t v) { frameBufferBytes()[off] = v; }
// The read-modify-write forms read the byte too.
inline void fbOr(uint16_t off, uint8_t m) {
  checkFrameBufferRead(off);
  frameBufferBytes()[off] |= m;
}
inline void fbXor(uint16_t off, uint8_t m) {
  checkFrameBufferRead(off);
  frameBufferBytes()[off] ^= m;
}
inline void fbAnd(uint16_t off, uint8_t m) {
  checkFrameBufferRead(off);
  frameBufferBytes()[off] &= m;
}

// Runs of up to 16 bytes (the rows of small filled shapes) are two
// overlapping stores of the same value in place of a call.
inline void fbFill(uint16_t off, uint16_t count, uint8_t value) {
  uint8_t* const p = frameBufferBytes() + off;
  if (count > 16) {
    std::memset(p, value, count);
  } else if (count >= 8) {
    const uint64_t v = 0x0101010101010101ULL * value;
    std::memcpy(p, &v, 8);
    std::memcpy(p + count - 8, &v, 8);
  } else if (count >= 4) {
    const uint32_t v = 0x01010101U * value;
    std::memcpy(p, &v, 4);
    std::memcpy(p + count - 4, &v, 4);
  } else if (count >= 2) {
    const uint16_t v = static_cast<uint16_t>(0x0101U * value);
    std::memcpy(p, &v, 2);
    std::memcpy(p + count - 2, &v, 2);
  } else if (count == 1) {
    *p = value;
  }
}

// Inverts a run as vector operations (platform_native.cpp).
void invertRun(uint8_t* p, uint16_t count);

namespace native_detail {
inline void combine(FbOp op, uint8_t* p, uint8_t m) {
  switch (op) {
    case FbOp::Or: *p |= m; break;
    case FbOp::Xor: *p ^= m; break;
    case FbOp::Clear: *p &= static_cast<uint8_t>(~m); break;
  }
}
}  // namespace native_detail

inline void fbNot(uint16_t off, uint16_t count) {
  if (count != 0) checkFrameBufferRead(static_cast<uint16_t>(off + count - 1));
  invertRun(frameBufferBytes() + off, count);
}

// ---- shape rows

template <FbOp op>
inline void fbSpanPair(uint16_t a, uint16_t b, uint16_t rowA, uint16_t rowB, uint8_t rows) {
  const uint16_t first = a >> 3, last = b >> 3;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (a & 7)), tail = static_cast<uint8_t>(0xFF80 >> (b & 7));
  for (uint16_t row = rowA; rows != 0; --rows, row = rowB) {
    const uint16_t at = static_cast<uint16_t>(row + first), end = static_cast<uint16_t>(row + last);
    if (first == last) {
      checkFrameBufferRead(at);
      native_detail::combine(op, frameBufferBytes() + at, static_cast<uint8_t>(head & tail));
      continue;
    }
    checkFrameBufferRead(at);
    checkFrameBufferRead(end);
    native_detail::combine(op, frameBufferBytes() + at, head);
    native_detail::combine(op, frameBufferBytes() + end, tail);
    const uint16_t whole = static_cast<uint16_t>(last - first - 1);
    if constexpr (op == FbOp::Xor)
      fbNot(static_cast<uint16_t>(at + 1), whole);
    else
      fbFill(static_cast<uint16_t>(at + 1), whole, op == FbOp::Or ? 0xFF : 0x00);
  }
}

template <FbOp op>
inline FbDiscEnd fbDisc(const FbDisc& c) {
  int16_t u = 0, v = c.r;
  int16_t d = static_cast<int16_t>(1 - v);
  uint16_t below = c.centre, above = below;     // rows centre + u, centre - u
  uint16_t low = c.bottom, high = c.top;        // rows centre + v, centre - v
  auto span = [&](int16_t h, uint16_t rowA, uint16_t rowB, uint8_t rows) {
    fbSpanPair<op>(static_cast<uint16_t>(c.left - h), static_cast<uint16_t>(c.right + h), rowA, rowB, rows);
  };
  if (!c.skipCentre) span(v, below, below, 1);
  for (;;) {
    int16_t next = v;
    if (d < 0) {
      d = static_cast<int16_t>(d + 2 * u + 3);
    } else {
      if (u < v) span(u, low, high, 2);  // rows centre ± v, whose last column u is
      d = static_cast<int16_t>(d + 2 * (u - v) + 5);
      --next;
      low = static_cast<uint16_t>(low - 160);
      high = static_cast<uint16_t>(high + 160);
    }
    if (u + 1 > next) return {u, v};
    ++u;
    v = next;
    below = static_cast<uint16_t>(below + 160);
    above = static_cast<uint16_t>(above - 160);
    span(v, below, above, 2);  // rows centre ± u
  }
}

template <FbOp op>
inline void fbArc(FbArcKind kind, const FbArc& a) {
  uint8_t* const fb = frameBufferBytes();
  uint16_t off = a.offset;
  uint8_t mask = a.mask;
  int32_t d = a.d, e = a.e, s = a.s;
  const bool columns = kind == FbArcKind::ColumnsRight || kind == FbArcKind::ColumnsLeft;
  const bool rightward = kind == FbArcKind::ColumnsRight || kind == FbArcKind::RowsRight;
  auto sideways = [&] {
    if (rightward) {
      mask = static_cast<uint8_t>(mask >> 1);
      if (mask == 0) mask = 0x80, ++off;
    } else {
      mask = static_cast<uint8_t>(mask << 1);
      if (mask == 0) mask = 0x01, --off;
    }
  };
  for (uint16_t n = a.pixels; n != 0; --n) {
    checkFrameBufferRead(off);
    native_detail::combine(op, fb + off, mask);
    if (columns)
      sideways();
    else
      off = static_cast<uint16_t>(off + a.rowStep);
    if (d < 0) {
      d += e;
      s += 2;
    } else {
      d += s;
      s += 4;
      if (columns)
        off = static_cast<uint16_t>(off + a.rowStep);
      else
        sideways();
    }
    e += 2;
  }
}

// One pass over each row: the masked ends lie in the cache lines the run
// fills (platform_native.cpp).
void spanRows(FbOp op, uint8_t* p, uint16_t rows, uint16_t stride, uint8_t first, uint16_t whole, uint8_t last);

inline void fbRowSpans(FbOp op, uint16_t off, uint16_t rows, uint16_t stride, uint8_t first, uint16_t whole,
                       uint8_t last) {
  spanRows(op, frameBufferBytes() + off, rows, stride, first, whole, last);
}

namespace native_detail {
inline void right(FbWalk& w) {
  w.mask = static_cast<uint8_t>(w.mask >> 1);
  if (w.mask == 0) {
    w.mask = 0x80;
    ++w.offset;
  }
}
inline void left(FbWalk& w) {
  w.mask = static_cast<uint8_t>(w.mask << 1);
  if (w.mask == 0) {
    w.mask = 0x01;
    --w.offset;
  }
}
inline void down(FbWalk& w) { w.offset = static_cast<uint16_t>(w.offset + w.rowStep); }
inline bool minorSteps(FbWalk& w) {
  w.error = static_cast<int16_t>(w.error + w.straight);
  if (w.error <= 0) return false;
  w.error = static_cast<int16_t>(w.error - w.diagonal);
  return true;
}

template <FbOp op, class Step>
inline void walk(FbWalk w, Step step) {
  uint8_t* const fb = frameBufferBytes();
  for (uint16_t n = w.pixels;;) {
    combine(op, fb + w.offset, w.mask);
    if (--n == 0) return;
    step(w);
  }
}

template <FbOp op, class Step>
inline void dashedWalk(FbWalk w, Step step) {
  uint8_t* const fb = frameBufferBytes();
  for (uint16_t n = w.pixels;;) {
    const bool on = (w.pattern & 0x80) != 0;
    w.pattern = static_cast<uint8_t>((w.pattern << 1) | (w.pattern >> 7));
    if (on) combine(op, fb + w.offset, w.mask);
    if (--n == 0) return;
    step(w);
  }
}

inline void xMajorStep(FbWalk& v) {
  right(v);
  if (minorSteps(v)) down(v);
}
inline void yMajorRightStep(FbWalk& v) {
  down(v);
  if (minorSteps(v)) right(v);
}
inline void yMajorLeftStep(FbWalk& v) {
  down(v);
  if (minorSteps(v)) left(v);
}
}  // namespace native_detail

namespace native_detail {
// An x-major walk stays in one byte for up to eight pixels: their bits are
// gathered in a register and combined into the byte once, when the walk
// leaves it (the same bytes as one write per pixel, as no pixel is visited
// twice), so no pixel waits for the read-modify-write of the one before.
template <FbOp op>
inline void xMajorGathered(FbWalk w) {
  uint8_t* const fb = frameBufferBytes();
  uint8_t gathered = 0;
  for (uint16_t n = w.pixels;;) {
    gathered |= w.mask;
    if (--n == 0) break;
    w.mask = static_cast<uint8_t>(w.mask >> 1);
    w.error = static_cast<int16_t>(w.error + w.straight);
    const bool wraps = w.mask == 0, minor = w.error > 0;
    if (wraps | minor) {
      combine(op, fb + w.offset, gathered);
      gathered = 0;
      if (wraps) {
        w.mask = 0x80;
        ++w.offset;
      }
      if (minor) {
        w.offset = static_cast<uint16_t>(w.offset + w.rowStep);
        w.error = static_cast<int16_t>(w.error - w.diagonal);
      }
    }
  }
  combine(op, fb + w.offset, gathered);
}
}  // namespace native_detail

// Each step is a lambda of its own type, so the loops inline it.
template <FbOp op>
inline void fbWalk(FbWalkKind kind, const FbWalk& w) {
  using namespace native_detail;
  switch (kind) {
    case FbWalkKind::Column: walk<op>(w, [](FbWalk& v) { down(v); }); return;
    case FbWalkKind::DiagonalRight: walk<op>(w, [](FbWalk& v) { down(v), right(v); }); return;
    case FbWalkKind::DiagonalLeft: walk<op>(w, [](FbWalk& v) { down(v), left(v); }); return;
    case FbWalkKind::XMajor: xMajorGathered<op>(w); return;
    case FbWalkKind::YMajorRight: walk<op>(w, [](FbWalk& v) { yMajorRightStep(v); }); return;
    case FbWalkKind::YMajorLeft: walk<op>(w, [](FbWalk& v) { yMajorLeftStep(v); }); return;
    case FbWalkKind::DashedXMajor: dashedWalk<op>(w, [](FbWalk& v) { xMajorStep(v); }); return;
    case FbWalkKind::DashedYMajorRight: dashedWalk<op>(w, [](FbWalk& v) { yMajorRightStep(v); }); return;
    case FbWalkKind::DashedYMajorLeft: dashedWalk<op>(w, [](FbWalk& v) { yMajorLeftStep(v); }); return;
  }
}

// ---- glyph rows and bitmap rows (bitmap text, DrawBitmap)

inline void farCopyToDriver(uint16_t seg, uint16_t off, uint8_t* to, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) to[i] = farRead8(seg, static_cast<uint16_t>(off + i));
}

// Eight rows of eight pixels turned into their columns at a time, as one
// 64-bit value: three exchanges of ever larger sub-blocks.
inline void farQuarterTurn(QuarterTurn& t) {
  for (;;) {
    t.blockRead = t.read;
    t.columnsLeft = t.columns;
    const uint16_t blockRows = t.rows < 8 ? t.rows : 8;
    uint16_t write = t.write;
    while (t.columnsLeft != 0) {
      uint64_t v = 0;
      for (uint8_t i = 0; i < 8; ++i)
        v = v << 8 |
            (i < blockRows ? farRead8(t.sourceSegment, static_cast<uint16_t>(t.blockRead + i * t.readStep)) : 0);
      const auto exchange = [&v](unsigned shift, uint64_t mask) {
        const uint64_t d = (v ^ (v >> shift)) & mask;
        v ^= d ^ (d << shift);
      };
      exchange(7, 0x00AA00AA00AA00AAull);
      exchange(14, 0x0000CCCC0000CCCCull);
      exchange(28, 0x00000000F0F0F0F0ull);
      const uint8_t n = t.columnsLeft < 8 ? static_cast<uint8_t>(t.columnsLeft) : 8;
      for (uint8_t i = 0; i < n; ++i, v <<= 8) {
        farWrite8(t.segment, write, static_cast<uint8_t>(v >> 56));
        write = static_cast<uint16_t>(write + t.writeStep);
      }
      t.columnsLeft = static_cast<uint16_t>(t.columnsLeft - n);
      ++t.blockRead;
    }
    ++t.write;
    t.read = static_cast<uint16_t>(t.read + 8 * t.readStep);
    if (t.rows <= 8) return;
    t.rows = static_cast<uint16_t>(t.rows - 8);
  }
}

inline void farFlipRows(ReversedRows& r) {
  for (; r.rows != 0; --r.rows) {
    for (uint16_t k = 0; k < r.rowBytes; ++k)
      farWrite8(r.segment, static_cast<uint16_t>(r.write + k),
                farRead8(r.sourceSegment, static_cast<uint16_t>(r.read + k)));
    r.read = static_cast<uint16_t>(r.read - r.rowBytes);
    r.write = static_cast<uint16_t>(r.write + r.rowBytes);
  }
}

// Built byte k - 1 is written once source byte k is in the window.
inline void farHalfTurnRows(ReversedRows& h) {
  for (; h.rows != 0; --h.rows) {
    uint16_t at = h.read;
    uint16_t window = 0;
    for (uint16_t k = 0; k <= h.rowBytes; ++k) {
      uint8_t next = 0;
      if (k < h.rowBytes) {
        const uint8_t v = farRead8(h.sourceSegment, at--);
        for (uint8_t i = 0; i < 8; ++i) next = static_cast<uint8_t>(next | ((v >> i & 1) << (7 - i)));
      }
      window = static_cast<uint16_t>((window << 8) | next);
      if (k != 0)
        farWrite8(h.segment, static_cast<uint16_t>(h.write + k - 1), static_cast<uint8_t>(window >> h.shift));
    }
    h.read = static_cast<uint16_t>(h.read + h.rowBytes);
    h.write = static_cast<uint16_t>(h.write - h.rowBytes);
  }
}

template <FbOp op>
inline uint8_t fbGlyphRun(uint16_t off, const uint8_t* characters, uint8_t n, const uint8_t* glyphs, uint16_t count,
                          uint8_t shift) {
  for (uint8_t i = 0; i < n; ++i, ++off) {
    const uint8_t c = characters[i];
    if ((c & 0x60) != 0) {
      const uint8_t* rows = glyphs + 8 * ((c & 0x7F) - 0x20);
      uint16_t at = off;
      for (uint16_t r = 0; r < count; ++r, at = static_cast<uint16_t>(at - 160)) {
        checkFrameBufferRead(at);
        native_detail::combine(op, frameBufferBytes() + at, static_cast<uint8_t>(rows[r] >> shift));
        if (shift != 0) {
          checkFrameBufferRead(static_cast<uint16_t>(at + 1));
          native_detail::combine(op, frameBufferBytes() + at + 1, static_cast<uint8_t>(rows[r] << (8 - shift)));
        }
      }
    }
    if ((c & 0x80) != 0) return static_cast<uint8_t>(i + 1);
  }
  return n;
}

template <FbOp op>
inline void fbStrokeDown(uint16_t off, uint8_t bit, uint16_t pixels, int16_t side) {
  FbWalk w{off, bit, pixels, 160, 0, 0, 0, 0};
  if (side == 0)
    native_detail::walk<op>(w, [](FbWalk& v) { native_detail::down(v); });
  else if (side > 0)
    native_detail::walk<op>(w, [](FbWalk& v) { native_detail::down(v), native_detail::right(v); });
  else
    native_detail::walk<op>(w, [](FbWalk& v) { native_detail::down(v), native_detail::left(v); });
}

// Byte by byte through farRead8, so every source byte passes the read
// guard; a source that may be the frame buffer or runs past its segment's
// end changes nothing here.
template <FbOp op>
inline void fbBlitRows(FbBlit& b) {
  uint8_t* const fb = frameBufferBytes();
  const uint8_t shift = static_cast<uint8_t>(b.x & 7);
  const int16_t column = static_cast<int16_t>(b.x >> 3);
  const bool before = column < 0;  // the row starts with the tail of its first byte
  const int16_t end = static_cast<int16_t>(column + b.count);
  const bool tail = shift != 0 && end < 160;  // one more byte for the tail of the last
  const uint16_t count = static_cast<uint16_t>((end < 160 ? end : 160) - column - before);
  uint16_t from = static_cast<uint16_t>(b.from + before), to = static_cast<uint16_t>(b.to + column + before);
  for (uint16_t r = 0; r < b.rows; ++r) {
    uint16_t s = from;
    uint8_t* p = fb + to;
    checkFrameBufferRead(static_cast<uint16_t>(to + count + tail - 1));
    if (shift == 0) {
      for (uint16_t k = 0; k < count; ++k) native_detail::combine(op, p++, farRead8(b.segment, s++));
    } else {
      uint16_t window = before ? farRead8(b.segment, static_cast<uint16_t>(s - 1)) : 0;
      for (uint16_t k = 0; k < count; ++k) {
        window = static_cast<uint16_t>((window << 8) | farRead8(b.segment, s++));
        native_detail::combine(op, p++, static_cast<uint8_t>(window >> shift));
      }
      if (tail) native_detail::combine(op, p, static_cast<uint8_t>((window << 8) >> shift));
    }
    from = static_cast<uint16_t>(from + b.stride);
    to = static_cast<uint16_t>(to + 160);
  }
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
inline void fbMaskRows(const FbMaskRows& m) {
  uint16_t off = m.offset;
  uint8_t* saved = m.saved;
  for (uint8_t r = 0; r < m.rows; ++r, off = static_cast<uint16_t>(off + m.stride)) {
    const uint16_t keep = static_cast<uint16_t>(~(static_cast<uint16_t>(static_cast<uint8_t>(~m.masks[2 * r]) << 8) >> m.shift));
    const uint16_t ink = static_cast<uint16_t>(static_cast<uint16_t>(m.masks[2 * r + 1] << 8) >> m.shift);
    const auto put = [&saved](uint16_t at, uint8_t k, uint8_t i) {
      const uint8_t old = fbRead(at);
      *saved++ = old;
      fbWrite(at, static_cast<uint8_t>((old & k) | i));
    };
    put(off, static_cast<uint8_t>(keep >> 8), static_cast<uint8_t>(ink >> 8));
    if (m.shift != 0) put(static_cast<uint16_t>(off + 1), static_cast<uint8_t>(keep), static_cast<uint8_t>(ink));
  }
}
inline void fbCopyRectFromDriver(uint16_t off, uint16_t stride, uint16_t bytesPerRow, uint16_t rows,
                                 const uint8_t* from) {
  for (; rows != 0; --rows, off = static_cast<uint16_t>(off + stride))
    for (uint16_t i = 0; i < bytesPerRow; ++i) fbWrite(static_cast<uint16_t>(off + i), *from++);
}

// ---- span-table rows

inline void spanWiden(uint16_t seg, uint16_t off, int16_t x) {
  if (x < static_cast<int16_t>(farRead16(seg, off))) farWrite16(seg, off, static_cast<uint16_t>(x));
  const uint16_t maxOff = static_cast<uint16_t>(off + 2);
  if (x > static_cast<int16_t>(farRead16(seg, maxOff))) farWrite16(seg, maxOff, static_cast<uint16_t>(x));
}

void portOut16(uint16_t port, uint16_t value);
void interruptsOff();
void interruptsOn();
uint16_t codeSegment();
uint16_t dataAreaStart();
uint16_t dataAreaLastByte();

}  // namespace wy700::platform

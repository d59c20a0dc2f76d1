// Native span-table primitives (see platform/span_types.h): the table's
// words through the far accessors, the rows through the frame-buffer
// writers.
#pragma once

#include <stdint.h>

#include "platform/span_types.h"

namespace wy700::platform {

namespace native_detail {
// Inline in every walk: out of line its call and saved registers cost
// more than its two compares (the native trace was 10% slower).
__attribute__((always_inline)) inline void widenRow(uint16_t seg, uint16_t off, int16_t lo, int16_t hi) {
  const uint16_t maxOff = static_cast<uint16_t>(off + 2);
  if (lo < static_cast<int16_t>(farRead16(seg, off))) farWrite16(seg, off, static_cast<uint16_t>(lo));
  if (hi > static_cast<int16_t>(farRead16(seg, maxOff))) farWrite16(seg, maxOff, static_cast<uint16_t>(hi));
}
}  // namespace native_detail

// The row at off: min in the low word, max in the high one.
inline uint32_t spanRead(uint16_t seg, uint16_t off) {
  return farRead16(seg, off) | static_cast<uint32_t>(farRead16(seg, static_cast<uint16_t>(off + 2))) << 16;
}

// The row at off widened to hold lo..hi.
inline void spanWiden(uint16_t seg, uint16_t off, int16_t lo, int16_t hi) { native_detail::widenRow(seg, off, lo, hi); }

// Every row empty: min 32767, max -32768.
inline void spanClear(uint16_t seg, uint16_t off, uint16_t rows) {
  for (uint16_t i = 0; i < rows; ++i, off = static_cast<uint16_t>(off + 4)) {
    farWrite16(seg, off, 0x7FFF);
    farWrite16(seg, static_cast<uint16_t>(off + 2), 0x8000);
  }
}

inline void spanWalkPixels(uint16_t seg, SpanPixelWalk w) {
  for (uint16_t i = 0; i < w.rows; ++i) {
    native_detail::widenRow(seg, w.offset, w.x, w.x);
    w.offset = static_cast<uint16_t>(w.offset + w.rowStep);
    w.error += w.straight;
    if (w.error > 0) {
      w.x = static_cast<int16_t>(w.x + w.xStep);
      w.error -= w.diagonal;
    }
  }
}

inline int16_t spanWalkRunPair(uint16_t seg, SpanRunWalk w, uint16_t twinRows, int16_t twinCut) {
  for (uint16_t i = 0; i < w.rows; ++i) {
    int16_t next = static_cast<int16_t>(w.cut + w.quotient);
    w.rest -= w.remainder;
    if (w.rest < 0) {
      ++next;
      w.rest += w.divisor;
    }
    native_detail::widenRow(seg, w.offset, w.cut, static_cast<int16_t>(next - 1));
    native_detail::widenRow(seg, static_cast<uint16_t>(w.offset + twinRows), static_cast<int16_t>(w.cut + twinCut),
                            static_cast<int16_t>(next - 1 + twinCut));
    w.cut = next;
    w.offset = static_cast<uint16_t>(w.offset + w.rowStep);
  }
  return w.cut;
}

namespace native_detail {

// Device columns a..b of the row starting at rowStart.
template <FbOp op>
inline void spanRun(uint8_t* fb, uint16_t rowStart, uint16_t a, uint16_t b) {
    const uint16_t first = static_cast<uint16_t>(rowStart + (a >> 3)), last = static_cast<uint16_t>(rowStart + (b >> 3));
    const uint8_t head = static_cast<uint8_t>(0xFF >> (a & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFF00 >> ((b & 7) + 1));
    if (first == last) {
      native_detail::combine(op, fb + first, static_cast<uint8_t>(head & tail));
    } else {
      native_detail::combine(op, fb + first, head);
      native_detail::combine(op, fb + last, tail);
      const uint16_t whole = static_cast<uint16_t>(last - first - 1);
      if (op == FbOp::Xor)
        fbNot(static_cast<uint16_t>(first + 1), whole);
      else
        fbFill(static_cast<uint16_t>(first + 1), whole, op == FbOp::Or ? 0xFF : 0x00);
    }
}

}  // namespace native_detail

// Returns 1 + the number of the last row drawn, 0 when none was.
template <FbOp op>
inline uint16_t fbSpanRows(uint16_t seg, const SpanRows& r) {
  uint16_t drawn = 0;
  uint16_t off = r.offset, rowStart = r.fbOffset;
  uint8_t* const fb = frameBufferBytes();
  for (uint16_t i = 0; i < r.rows; ++i, off = static_cast<uint16_t>(off + 4), rowStart = static_cast<uint16_t>(rowStart + 160)) {
    int16_t min = static_cast<int16_t>(farRead16(seg, off));
    int16_t max = static_cast<int16_t>(farRead16(seg, static_cast<uint16_t>(off + 2)));
    if (min < r.lo) min = r.lo;
    if (max > r.hi) max = r.hi;
    if (min > max) continue;
    native_detail::spanRun<op>(fb, rowStart, static_cast<uint16_t>(min + r.bias), static_cast<uint16_t>(max + r.bias));
    drawn = static_cast<uint16_t>(i + 1);
  }
  return drawn;
}

template <FbOp op>
inline void fbSlopedRows(SlopedRows& r) {
  uint8_t* const fb = frameBufferBytes();
  for (uint16_t i = 0; i < r.rows; ++i, r.fbOffset = static_cast<uint16_t>(r.fbOffset + 160)) {
    const int16_t a = r.a > r.lo ? r.a : r.lo, b = r.b < r.hi ? r.b : r.hi;
    if (a <= b) native_detail::spanRun<op>(fb, r.fbOffset, static_cast<uint16_t>(a), static_cast<uint16_t>(b));
    r.a = static_cast<int16_t>(r.a + r.aStep);
    r.b = static_cast<int16_t>(r.b + r.bStep);
  }
}

}  // namespace wy700::platform

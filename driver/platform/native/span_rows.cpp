// Span-table rows in the native build: the same walks and runs as the
// image's loops, in plain code against the simulated PC's memory.
#include "platform/platform.h"

namespace wy700::platform {

namespace {

// The circle's step between rows (see SpanCircle): f falls by t, then a
// moves until f is back in 0 .. 2a - 1. `toward` is the column's step
// when a falls.
struct CircleState {
  int16_t column;
  int32_t f, t, twoA;
  void step(int16_t toward) {
    f -= t;
    t += 2;
    while (f < 0) {
      twoA -= 2;
      f += twoA;
      column = static_cast<int16_t>(column + toward);
    }
    while (f >= twoA) {
      f -= twoA;
      twoA += 2;
      column = static_cast<int16_t>(column - toward);
    }
  }
};

template <FbOp op>
void run(uint8_t* row, int16_t a, int16_t b) {
  uint8_t* first = row + (a >> 3);
  uint8_t* last = row + (b >> 3);
  const uint8_t head = kSpanEndMasks[a & 7], tail = kSpanEndMasks[8 + (b & 7)];
  if (first == last) {
    native_detail::combine(op, first, static_cast<uint8_t>(head & tail));
    return;
  }
  native_detail::combine(op, first, head);
  native_detail::combine(op, last, tail);
  const uint16_t whole = static_cast<uint16_t>(last - first - 1);
  if (op == FbOp::Xor)
    invertRun(first + 1, whole);
  else
    fbFill(static_cast<uint16_t>(first + 1 - frameBufferBytes()), whole, 0xFF);
}

template <FbOp op>
void circleFill(uint16_t seg, const SpanCircle& walk, const SpanFill& fill, int16_t toward) {
  CircleState c = {walk.column, walk.f, walk.t, walk.twoA};
  uint16_t off = walk.offset;
  uint8_t* row = frameBufferBytes() + fill.rowStart;
  for (uint16_t n = walk.rows;; row += 160, off = static_cast<uint16_t>(off + 4)) {
    int16_t min = static_cast<int16_t>(farRead16(seg, off));
    int16_t max = static_cast<int16_t>(farRead16(seg, static_cast<uint16_t>(off + 2)));
    if (c.column < min) min = c.column;
    if (c.column > max) max = c.column;
    farWrite16(seg, off, static_cast<uint16_t>(min));
    farWrite16(seg, static_cast<uint16_t>(off + 2), static_cast<uint16_t>(max));
    const int16_t lo = min > fill.lo ? min : fill.lo;
    const int16_t hi = max < fill.hi ? max : fill.hi;
    if (lo <= hi)
      run<op>(row, static_cast<int16_t>(lo + fill.bias), static_cast<int16_t>(hi + fill.bias));
    if (--n == 0) return;
    c.step(toward);
  }
}

}  // namespace

void spanCircleRows(uint16_t seg, const SpanCircle& walk, bool left) {
  CircleState c = {walk.column, walk.f, walk.t, walk.twoA};
  uint16_t off = walk.offset;
  for (uint16_t n = walk.rows;; off = static_cast<uint16_t>(off + 4)) {
    farWrite16(seg, off, static_cast<uint16_t>(c.column));
    farWrite16(seg, static_cast<uint16_t>(off + 2), static_cast<uint16_t>(c.column));
    if (--n == 0) return;
    c.step(left ? 1 : -1);
  }
}

void spanCircleFill(FbOp op, uint16_t seg, SpanCircle walk, SpanFill fill, bool left) {
  if (op == FbOp::Xor)
    circleFill<FbOp::Xor>(seg, walk, fill, left ? 1 : -1);
  else
    circleFill<FbOp::Or>(seg, walk, fill, left ? 1 : -1);
}

}  // namespace wy700::platform

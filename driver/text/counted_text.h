// A CountedString as the text operations read it: one count byte n and
// n character bytes, either in host memory (far pointer; offsets wrap
// within the host's segment, so nothing past it is read) or in the
// driver's own memory (its TextBuffer).
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "core/slot_args.h"
#include "core/driver_state.h"

namespace wy700 {

class CountedText {
 public:
  static CountedText inHost(FarArg text) { return CountedText(false, text.segment, text.offset); }
  static CountedText inTextBuffer() { return CountedText(true, 0, 0); }

  uint8_t count() const { return byteAt(0); }
  // Character i (0 = first), i < count().
  uint8_t character(uint16_t i) const { return byteAt(static_cast<uint16_t>(i + 1)); }
  // Whether drawing may change the characters (host text in the frame
  // buffer's segments).
  bool mayChangeWhileDrawn() const { return !inBuffer_ && segmentMayReachFrameBuffer(segment_); }
  // Characters first..first + n - 1 in driver memory: where they lie, or
  // copied into `buffer` (room for n) from host memory.
  const uint8_t* characters(uint8_t first, uint8_t n, uint8_t* buffer) const {
    if (inBuffer_) return state.textBuffer + 1 + first;
    platform::farCopyToDriver(segment_, static_cast<uint16_t>(offset_ + 1 + first), buffer, n);
    return buffer;
  }

 private:
  CountedText(bool inBuffer, uint16_t segment, uint16_t offset)
      : inBuffer_(inBuffer), segment_(segment), offset_(offset) {}

  uint8_t byteAt(uint16_t i) const {
    if (inBuffer_) return state.textBuffer[i];
    return platform::farRead8(segment_, static_cast<uint16_t>(offset_ + i));
  }

  bool inBuffer_;
  uint16_t segment_;
  uint16_t offset_;
};

}  // namespace wy700

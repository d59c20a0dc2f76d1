/*
 * Fills the shared text buffer from a NUL-terminated host string, one byte at a time, and stores
 * the count once the copy stops.
 */
#include "text/text_buffer.h"

#include "platform/platform.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {
// maxLen + 1 held to 0..255; maxLen is signed and may be anything.
uint8_t copyLimit(int16_t maxLen) {
  if (maxLen < 0) return 0;
  // A maxLen of 254 gives 255, while 255 would cast 256 to 0 without this test.
  if (maxLen >= TEXT_BUFFER_CHARACTERS) return TEXT_BUFFER_CHARACTERS;
  return static_cast<uint8_t>(maxLen + 1);
}
}  // namespace

void CopyToTextBuffer(int16_t maxLen, FarArg text) {
  const uint8_t limit = copyLimit(maxLen);
  uint8_t count = 0;
  while (count < limit) {
    const uint8_t c = platform::farRead8(text.segment, static_cast<uint16_t>(text.offset + count));
    if (c == 0) break;
    state.textBuffer[1 + count] = c;
    ++count;
  }
  state.textBuffer[0] = count;
}

}  // namespace wy700

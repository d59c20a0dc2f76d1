// The shared TextBuffer (a CountedString of up to 255 characters in the
// state record) and its filling from a NUL-terminated host string.
#pragma once

#include <stdint.h>

#include "core/slot_args.h"

namespace wy700 {

constexpr uint8_t TEXT_BUFFER_CHARACTERS = 255;

// Copies up to maxLen + 1 characters (0..255) of the NUL-terminated string
// at `text` into TextBuffer: the count byte and the characters copied are
// written, the rest of the buffer keeps what it held. At most that many
// bytes are read, each at an offset that wraps within the host segment.
void CopyToTextBuffer(int16_t maxLen, FarArg text);

}  // namespace wy700

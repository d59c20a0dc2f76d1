// How the native host attaches the native driver to a simulated PC.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/read_guard.h"

namespace pc {
class Pc;
}

namespace wy700::platform {

struct NativeLayout {
  uint16_t codeSegment;  // the DOS block the driver pretends to live in
};

// Binds the driver to `machine` and puts its state back to load time.
void bindNative(pc::Pc& machine, NativeLayout layout);
void unbindNative();

// Arms the bound machine's read guard for one call with the memory it may
// read; disarming returns the first address read outside it, if any. Reads
// are checked only in builds with WY700_READ_GUARD.
void armReadGuard(std::vector<pc::MemoryRange> readable);
std::optional<uint32_t> disarmReadGuard();

// Image layout figures the native build reports, taken from the DOS image
// so that both builds agree: see image_layout.h.
uint16_t imageLoadParagraphs();

}  // namespace wy700::platform

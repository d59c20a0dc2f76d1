// What every room needs to define a slot: the handler type, the handlers
// declared from the slot list, and the helpers that read argument words.
#pragma once

#include <stdint.h>

namespace wy700 {

using SlotHandler = uint32_t (*)(const uint16_t* args);

// The image's entry stubs call each handler, and the handshake, straight by
// a plain assembler name (image_entry.S), so the image needs no table of
// handlers.
#if defined(WY700_REALMODE)
#define WY700_ENTRY_NAME(handler) __asm__("wy700_" #handler)
#else
#define WY700_ENTRY_NAME(handler)
#endif

// Handlers, declared from the slot list.
#define WY700_SLOT(number, Name, words, handler, arguments) \
  uint32_t handler(const uint16_t* args) WY700_ENTRY_NAME(handler);
#include "core/slots.def"
#undef WY700_SLOT

// Argument helpers: a far pointer occupies two words, segment first.
inline int16_t argInt(const uint16_t* args, int i) { return static_cast<int16_t>(args[i]); }
inline uint8_t argByte(const uint16_t* args, int i) { return static_cast<uint8_t>(args[i]); }
struct FarArg {
  uint16_t segment;
  uint16_t offset;
};
inline __attribute__((always_inline)) FarArg argFar(const uint16_t* args, int i) { return {args[i], args[i + 1]}; }

}  // namespace wy700

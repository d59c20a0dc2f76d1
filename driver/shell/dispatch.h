// The slot table and the one entry through which every host call arrives.
#pragma once

#include <stdint.h>

namespace wy700 {

using SlotHandler = uint32_t (*)(const uint16_t* args);

constexpr int SLOT_COUNT = 52;
constexpr uint16_t TABLE_OFFSET = 0x0073;
constexpr uint16_t DRIVER_CODE = 13;
constexpr int MAX_ARGUMENT_WORDS = 9;

extern const SlotHandler SlotHandlers[SLOT_COUNT];

// Handlers, declared from the slot list.
#define WY700_SLOT(number, Name, words, handler, arguments) uint32_t handler(const uint16_t* args);
#include "shell/slots.def"
#undef WY700_SLOT

// The handshake: args = { block segment, block offset }; returns the size.
uint32_t DriverEntry(const uint16_t* args);

// Runs slot `slot` (0..51) with its argument words in push order.
uint32_t dispatchSlot(uint16_t slot, const uint16_t* args);

// Argument helpers: a far pointer occupies two words, segment first.
inline int16_t argInt(const uint16_t* args, int i) { return static_cast<int16_t>(args[i]); }
inline uint8_t argByte(const uint16_t* args, int i) { return static_cast<uint8_t>(args[i]); }
struct FarArg {
  uint16_t segment;
  uint16_t offset;
};
inline FarArg argFar(const uint16_t* args, int i) { return {args[i], args[i + 1]}; }

}  // namespace wy700

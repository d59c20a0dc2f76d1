// The slot table and the one entry through which every host call arrives.
#pragma once

#include <stdint.h>

#include "core/slot_args.h"

namespace wy700 {

constexpr int SLOT_COUNT = 52;
constexpr uint16_t TABLE_OFFSET = 0x0073;
constexpr uint16_t DRIVER_CODE = 13;
constexpr int MAX_ARGUMENT_WORDS = 9;

extern const SlotHandler SlotHandlers[SLOT_COUNT];

// The handshake: args = { block segment, block offset }; returns the size.
uint32_t DriverEntry(const uint16_t* args) WY700_ENTRY_NAME(DriverEntry);

// Runs slot `slot` (0..51) with its argument words in push order (the
// native build's dispatcher; the image's stubs call the handlers directly).
uint32_t dispatchSlot(uint16_t slot, const uint16_t* args);

}  // namespace wy700

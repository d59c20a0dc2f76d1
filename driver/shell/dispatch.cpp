#include "shell/dispatch.h"

namespace wy700 {

// Handlers only: names and argument counts are the host's business (its
// catalogue is built from the same list). The native host dispatches
// through this table; the image's entry stubs call the handlers directly.
const SlotHandler SlotHandlers[SLOT_COUNT] = {
#define WY700_SLOT(number, Name, words, handler, arguments) handler,
#include "core/slots.def"
#undef WY700_SLOT
};

uint32_t dispatchSlot(uint16_t slot, const uint16_t* args) {
  if (slot >= SLOT_COUNT) return 0;
  return SlotHandlers[slot](args);
}

}  // namespace wy700

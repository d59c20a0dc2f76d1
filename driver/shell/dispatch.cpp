#include "shell/dispatch.h"

namespace wy700 {

const SlotInfo Slots[SLOT_COUNT] = {
#define WY700_SLOT(number, Name, words, handler, arguments) {#Name, words, handler},
#include "shell/slots.def"
#undef WY700_SLOT
};

uint32_t dispatchSlot(uint16_t slot, const uint16_t* args) {
  if (slot >= SLOT_COUNT) return 0;
  return Slots[slot].handler(args);
}

}  // namespace wy700

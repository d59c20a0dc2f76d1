// The one C++ function the real-mode entry stubs call (image_entry.S), with
// the slot number and the argument words copied from the host's stack in
// push order. ENTRY_SLOT marks the handshake.
#include "shell/dispatch.h"

namespace {
constexpr uint16_t ENTRY_SLOT = 0xFF;
}

// The entry stubs push both arguments and pop them again (cdecl, no
// registers), whatever the calling convention the rest of the image uses.
extern "C" __attribute__((cdecl, regparm(0))) uint32_t wy700RealmodeDispatch(uint32_t slot, const uint16_t* args) {
  if (slot == ENTRY_SLOT) return wy700::DriverEntry(args);
  return wy700::dispatchSlot(static_cast<uint16_t>(slot), args);
}

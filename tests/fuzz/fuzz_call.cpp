#include "tests/fuzz/fuzz_call.h"

#include <cstdio>

#include "host/slot_catalog.h"

namespace wy700::fuzz {

namespace {
std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}
}  // namespace

std::string scriptLines(const FuzzCall& call) {
  std::string out;
  for (const Placement& p : call.placements) {
    out += "place " + hex(p.at.segment, 4) + ":" + hex(p.at.offset, 4) + " x\"";
    for (uint8_t b : p.bytes) out += hex(b, 2).substr(2);
    out += "\"\n";
  }
  if (call.handshake) return out + "Entry " + hex(call.magic, 4) + " " + std::to_string(call.deviceInfo) + "\n";
  out += "Call " + std::to_string(call.slot);
  for (uint16_t w : call.words) out += " " + std::to_string(w);
  return out + "  # " + std::string(host::slotCatalog()[call.slot].name) + "\n";
}

}  // namespace wy700::fuzz

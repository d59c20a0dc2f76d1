/*
 * Turns a recorded call into script text in two forms. The raw form writes each placement at its
 * absolute address and then the call's words, so it repeats the call exactly. The portable form
 * walks the slot's argument descriptions beside the words and placements, and falls back to the
 * raw form when no argument needs data placed.
 */
#include "tests/fuzz/fuzz_call.h"

#include <algorithm>
#include <cstdio>

#include "host/slot_catalog.h"

namespace wy700::fuzz {

namespace {
// The width leaves out the prefix: hex(7, 4) gives "0x0007". Callers that want bare byte digits
// cut the prefix off with substr(2).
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

std::string portableScriptLines(const FuzzCall& call) {
  using host::ArgKind;
  const host::SlotDescription& slot = host::slotCatalog()[call.slot];
  const bool pointers = std::any_of(slot.args.begin(), slot.args.end(), [](const host::ArgDescription& a) {
    return a.kind != ArgKind::Word && a.kind != ArgKind::Int;
  });
  if (call.handshake || !pointers) return scriptLines(FuzzCall{call.handshake, call.magic, call.deviceInfo, call.slot, call.words, {}});
  auto hexBytes = [](const std::vector<uint8_t>& bytes) {
    std::string out = "x\"";
    for (uint8_t b : bytes) out += hex(b, 2).substr(2);
    return out + "\"";
  };
  std::string out = std::string(slot.name);
  // The two indexes move separately: an output argument uses up a placement yet writes no text, so
  // placements must stand in argument order.
  std::size_t word = 0, placed = 0;
  for (const host::ArgDescription& a : slot.args) {
    switch (a.kind) {
      case ArgKind::Word:
      case ArgKind::Int: out += " " + std::to_string(static_cast<int16_t>(call.words[word])); break;
      case ArgKind::Out16:
      case ArgKind::Out8:
      case ArgKind::OutRows: ++placed; break;
      case ArgKind::Points: {
        out += " " + std::to_string(static_cast<int16_t>(call.words[word]));
        // Whole pairs of what was placed, at least the base point.
        std::vector<uint8_t> bytes = call.placements[placed++].bytes;
        // 10 bytes are cut to 8, and 2 bytes are filled up to 4 with 0xCC.
        bytes.resize(std::max<std::size_t>(4, bytes.size() / 4 * 4), 0xCC);
        // Each pair is two signed 16-bit values, low byte first: FF FF 02 00 becomes (-1,2).
        for (std::size_t i = 0; i < bytes.size(); i += 4)
          out += " (" + std::to_string(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8)) + "," +
                 std::to_string(static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8)) + ")";
        break;
      }
      case ArgKind::CountedString:
      case ArgKind::CString:
      case ArgKind::Bitmap: out += " " + hexBytes(call.placements[placed++].bytes); break;
    }
    word += static_cast<std::size_t>(a.words);
  }
  return out + "\n";
}

}  // namespace wy700::fuzz

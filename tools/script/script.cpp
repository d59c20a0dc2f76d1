// What the language knows about the slots beyond the catalog: which result
// each one returns and which values it reports.
#include "tools/script/script.h"

namespace wy700::script {

std::string ScriptError::text() const {
  if (line <= 0) return file + ": " + message;
  return file + ":" + std::to_string(line) + ": " + message;
}

// A slot number outside the catalog, negative ones included, gives None instead of failing.
// Results are matched by operation name, so moving a slot within the catalog changes nothing here,
// while renaming one of these five does. Size is not returned here: it belongs to the handshake,
// which is not a slot.
ResultKind resultKind(int slot) {
  const auto& catalog = host::slotCatalog();
  if (slot < 0 || slot >= static_cast<int>(catalog.size())) return ResultKind::None;
  const std::string_view name = catalog[slot].name;
  if (name == "OpenDisplay" || name == "AllocZoomTable" || name == "GetZoom") return ResultKind::Word;
  if (name == "GetColor") return ResultKind::Byte;
  if (name == "GetWorkBuffer") return ResultKind::FarPointer;
  return ResultKind::None;
}

// The list follows the catalog's argument order. It can be longer than the argument list, since
// one OutRows cell reports three values, and it is empty for an unknown slot or one with inputs
// alone.
std::vector<ReportedName> reportedNames(int slot) {
  std::vector<ReportedName> out;
  const auto& catalog = host::slotCatalog();
  if (slot < 0 || slot >= static_cast<int>(catalog.size())) return out;
  for (const host::ArgDescription& arg : catalog[slot].args) {
    switch (arg.kind) {
      case host::ArgKind::Out16:
        out.push_back({arg.name, false,
                       arg.name == "bufferSegment" ? ValueStyle::Hex : ValueStyle::Decimal});
        break;
      case host::ArgKind::Out8:
        out.push_back({arg.name, true, ValueStyle::Decimal});
        break;
      case host::ArgKind::OutRows:
        // The three words of the row-copy descriptor.
        out.push_back({"offset", false, ValueStyle::Hex});
        out.push_back({"segment", false, ValueStyle::Hex});
        out.push_back({"rowBytes", false, ValueStyle::Decimal});
        break;
      default:
        break;
    }
  }
  return out;
}

// The handshake has no catalog entry to derive names from, so its four words are spelled out in
// the order they are shown.
std::vector<ReportedName> handshakeNames() {
  return {{"driverCode", false, ValueStyle::Decimal},
          {"tableOffset", false, ValueStyle::Hex},
          {"tableSegment", false, ValueStyle::Hex},
          {"deviceInfo", false, ValueStyle::Decimal}};
}

std::string scriptUsage(int slot) {
  // The slot is used as an index without a range check, unlike in the two lookups above, so
  // callers pass a valid catalog index.
  const host::SlotDescription& s = host::slotCatalog()[slot];
  std::string u(s.name);
  for (const host::ArgDescription& a : s.args) {
    switch (a.kind) {
      case host::ArgKind::Word:
      case host::ArgKind::Int: u += " " + a.name; break;
      case host::ArgKind::CountedString:
      case host::ArgKind::CString: u += " \"" + a.name + "\""; break;
      case host::ArgKind::Points: u += " count (x,y)..."; break;
      case host::ArgKind::Bitmap: u += " x\"HEX\"|@FILE"; break;
      default: break;  // out-cells are placed by the tool
    }
  }
  return u;
}

}  // namespace wy700::script

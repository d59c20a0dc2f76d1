/*
 * Expands the driver's slot list into a constant table and parses each entry's argument string
 * into a typed description. The parsing happens once, on the first call to slotCatalog(), and the
 * lookups by name and by slot read that shared result. A malformed list therefore surfaces as a
 * std::logic_error from whichever lookup comes first.
 */
#include "host/slot_catalog.h"

#include <sstream>
#include <stdexcept>

namespace wy700::host {

namespace {
struct RawSlot {
  int number;
  const char* name;
  int words;
  const char* arguments;
};

constexpr RawSlot kRawSlots[] = {
#define WY700_SLOT(number, Name, words, handler, arguments) {number, #Name, words, arguments},
#include "core/slots.def"
#undef WY700_SLOT
};

struct KindInfo {
  const char* text;
  ArgKind kind;
  int words;
};
constexpr KindInfo kKinds[] = {
    {"word", ArgKind::Word, 1},   {"int", ArgKind::Int, 1},
    {"out16", ArgKind::Out16, 2}, {"out8", ArgKind::Out8, 2},
    {"outrows", ArgKind::OutRows, 2}, {"cstr", ArgKind::CountedString, 2},
    {"zstr", ArgKind::CString, 2}, {"points", ArgKind::Points, 3},
    {"bitmap", ArgKind::Bitmap, 2},
};

SlotDescription parse(const RawSlot& raw) {
  SlotDescription slotInfo{raw.number, raw.name, raw.words, {}};
  std::istringstream in(raw.arguments);
  std::string item;
  int words = 0;
  while (in >> item) {
    // Without a colon, find gives npos and npos + 1 wraps to 0, so a bare "word" is both kind and
    // name.
    const auto colon = item.find(':');
    const std::string kind = item.substr(0, colon);
    const std::string name = item.substr(colon + 1);
    bool found = false;
    for (const KindInfo& k : kKinds) {
      if (kind == k.text) {
        slotInfo.args.push_back({k.kind, name, k.words});
        words += k.words;
        found = true;
      }
    }
    if (!found) throw std::logic_error("slot list: unknown argument kind " + kind);
  }
  // The declared word count must equal the sum over the kinds: "int:n points:p" needs 1 + 3 = 4.
  if (words != raw.words)
    throw std::logic_error(std::string("slot list: argument words disagree for ") + raw.name);
  return slotInfo;
}
}  // namespace

const std::vector<SlotDescription>& slotCatalog() {
  static const std::vector<SlotDescription> catalog = [] {
    std::vector<SlotDescription> out;
    for (const RawSlot& raw : kRawSlots) out.push_back(parse(raw));
    return out;
  }();
  return catalog;
}

std::optional<int> slotNumber(std::string_view name) {
  for (const SlotDescription& s : slotCatalog())
    if (s.name == name) return s.number;
  return std::nullopt;
}

std::string callName(int slot) {
  if (slot < 0) return "DriverEntry";
  // The slot serves as an index, so the list must run from slot 0 in number order without gaps,
  // and the slot must be below the catalog's size.
  return std::string(slotCatalog()[slot].name) + " (slot " + std::to_string(slot) + ")";
}

const char* argKindName(ArgKind kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k.text;
  return "?";
}

std::vector<std::size_t> pointerSegmentWords(const SlotDescription& slot) {
  std::vector<std::size_t> out;
  std::size_t at = 0;
  for (const ArgDescription& a : slot.args) {
    // Counting back two words from the argument's end skips a point list's count: points starting
    // at word 1 occupy words 1 to 3, with the segment at 1 + 3 - 2 = 2.
    if (a.kind != ArgKind::Word && a.kind != ArgKind::Int) out.push_back(at + a.words - 2);
    at += static_cast<std::size_t>(a.words);
  }
  return out;
}

}  // namespace wy700::host

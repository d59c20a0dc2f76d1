// What a host knows about the 52 slots, taken from the driver's slot list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wy700::host {

enum class ArgKind { Word, Int, Out16, Out8, OutRows, CountedString, CString, Points, Bitmap };

struct ArgDescription {
  ArgKind kind;
  std::string name;
  int words;  // words this argument occupies on the stack
};

struct SlotDescription {
  int number;
  std::string_view name;
  int words;
  std::vector<ArgDescription> args;
};

const std::vector<SlotDescription>& slotCatalog();
// The first slot with this name (SetXorMode answers 46).
std::optional<int> slotNumber(std::string_view name);
const char* argKindName(ArgKind kind);
// The index among the slot's argument words of each far pointer's segment
// (a pointer is two words, segment first; a point list's count comes before).
std::vector<std::size_t> pointerSegmentWords(const SlotDescription& slot);
// How a host names a call in its failure messages: "FreeZoomTable (slot 3)", or
// "DriverEntry" for slot -1, the handshake.
std::string callName(int slot);

}  // namespace wy700::host

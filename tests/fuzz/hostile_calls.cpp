#include "tests/fuzz/hostile_calls.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace wy700::fuzz {

namespace {
using host::ArgKind;

constexpr std::array<int, 20> kEdges = {-32768, -32767, -1,  0,   1,    2,    3,    7,    8,     15,
                                        16,     399,    400, 1279, 1280, 0x7FFE, 0x7FFF, 0x8000, 51, 52};
constexpr uint16_t kTopSegment = 0xFFFF;

bool nameHas(const host::ArgDescription& a, std::string_view part) {
  return a.name.find(part) != std::string::npos;
}
}  // namespace

HostileCalls::HostileCalls(uint64_t seed, uint16_t hostData) : rng_(seed), hostData_(hostData) {
  // Each episode has its own mix of sane and hostile arguments.
  static constexpr double kMixes[] = {0.05, 0.2, 0.5, 0.9};
  hostility_ = kMixes[pick(0, 3)];
  dataCursor_ = static_cast<uint16_t>(pick(0, 0xFFFF));
  // Most episodes open the display with a window on the screen first, as a
  // host would, so that the calls after them draw.
  if (chance(0.8)) {
    static constexpr uint16_t kZooms[] = {1, 2, 3, 4, 17, 51};
    opening_ = {slotCall("SetOrigin", {0, 0}), slotCall("SetClipWindow", {0, 0, 1279, 399}),
                open(kZooms[pick(0, 5)])};
  }
}

FuzzCall HostileCalls::slotCall(std::string_view name, std::vector<uint16_t> words) {
  FuzzCall c;
  c.slot = *host::slotNumber(name);
  c.words = std::move(words);
  return c;
}

FuzzCall HostileCalls::open(uint16_t maxZoom) {
  FuzzCall c;
  c.slot = *host::slotNumber("OpenDisplay");
  const auto& args = host::slotCatalog()[c.slot].args;
  for (const host::ArgDescription& a : args) {
    if (a.kind == ArgKind::Word) c.words.push_back(maxZoom);
    else pointer(c, a);
  }
  return c;
}

uint16_t HostileCalls::edge() {
  if (chance(0.6)) return static_cast<uint16_t>(kEdges[pick(0, static_cast<int>(kEdges.size()) - 1)]);
  return static_cast<uint16_t>(pick(0, 0xFFFF));
}

uint16_t HostileCalls::intArg(const host::ArgDescription& a, bool relative) {
  if (hostile()) return edge();
  if (nameHas(a, "size")) return static_cast<uint16_t>(pick(-6, 6));
  if (nameHas(a, "maxLen")) return static_cast<uint16_t>(pick(-2, 300));
  if (nameHas(a, "width")) return static_cast<uint16_t>(pick(0, 41));
  if (nameHas(a, "spacing")) return static_cast<uint16_t>(pick(4, 80));
  if (nameHas(a, "Offset")) return static_cast<uint16_t>(pick(0, 60));
  if (a.name == "r" || a.name == "rx" || a.name == "ry") return static_cast<uint16_t>(pick(0, 250));
  if (nameHas(a, "height") || nameHas(a, "rowBytes") || nameHas(a, "srcMax")) return static_cast<uint16_t>(pick(0, 40));
  if (nameHas(a, "Row") || nameHas(a, "row")) return static_cast<uint16_t>(pick(0, 420));
  if (relative || nameHas(a, "delta")) return static_cast<uint16_t>(pick(-500, 500));
  return static_cast<uint16_t>(pick(-300, 1700));
}

uint16_t HostileCalls::wordArg(const host::ArgDescription& a) {
  if (hostile()) return edge();
  if (nameHas(a, "maxZoom")) {
    static constexpr uint16_t kZooms[] = {0, 1, 2, 3, 4, 16, 17, 51};
    return kZooms[pick(0, 7)];
  }
  if (nameHas(a, "zoom")) return static_cast<uint16_t>(pick(0, 5));
  if (nameHas(a, "colour") || nameHas(a, "color")) return static_cast<uint16_t>(pick(0, 20));
  return static_cast<uint16_t>(pick(0, 8));
}

// Where a placed argument goes: the host's data block (somewhere, or across
// the end of its segment) or, for the arguments whose extent the host
// knows, the top segment FFFF, where offsets wrap at FFFF:FFFF.
host::FarPtr HostileCalls::where(std::size_t bytes, bool anySegment) {
  const int zone = pick(0, 99);
  if (anySegment && zone < 20) {
    const int back = pick(1, 40);
    return {kTopSegment, static_cast<uint16_t>(chance(0.7) ? 0x10000 - back : pick(0, 0xFFFF))};
  }
  if (zone < 35) return {hostData_, static_cast<uint16_t>(0x10000 - pick(1, static_cast<int>(std::min<std::size_t>(bytes, 40)) + 1))};
  const host::FarPtr at{hostData_, dataCursor_};
  dataCursor_ = static_cast<uint16_t>(dataCursor_ + bytes + pick(0, 64));
  return at;
}

std::vector<uint8_t> HostileCalls::text(int n) {
  std::vector<uint8_t> out(static_cast<std::size_t>(n));
  for (auto& b : out) b = static_cast<uint8_t>(chance(0.75) ? pick(0x20, 0x7E) : pick(1, 255));
  return out;
}

void HostileCalls::pointer(FuzzCall& c, const host::ArgDescription& a) {
  Placement p;
  bool anySegment = true;
  switch (a.kind) {
    case ArgKind::Out16: p.bytes.assign(2, 0xCC); p.outCell = true; break;
    case ArgKind::Out8: p.bytes.assign(1, 0xCC); p.outCell = true; break;
    case ArgKind::OutRows: p.bytes.assign(6, 0xCC); p.outCell = true; break;
    case ArgKind::CountedString: {
      // The count may claim more than a sane host would write: what it
      // claims is what the host hands in (its bytes are whatever they are).
      const int n = hostile() ? pick(0, 255) : pick(0, 40);
      p.bytes.push_back(static_cast<uint8_t>(n));
      const std::vector<uint8_t> t = text(std::max(n, 1));
      p.bytes.insert(p.bytes.end(), t.begin(), t.end());
      if (n == 0 && chance(0.3)) p.bytes[1] = 0xFF;  // the alternate-glyph marker
      break;
    }
    case ArgKind::CString: {
      // Mostly NUL-terminated; sometimes 256 bytes without a NUL, more
      // than any conversion examines.
      if (chance(0.1)) {
        p.bytes = text(256);
        std::replace(p.bytes.begin(), p.bytes.end(), uint8_t{0}, uint8_t{'x'});
      } else {
        p.bytes = text(hostile() ? pick(0, 255) : pick(0, 40));
        std::replace(p.bytes.begin(), p.bytes.end(), uint8_t{0}, uint8_t{'x'});
        p.bytes.push_back(0);
      }
      break;
    }
    case ArgKind::Points:
      // A sane list is a base on the screen and small offsets from it, so
      // that its dots land; a hostile one is any bytes.
      if (!hostile()) {
        auto put = [&](int v) {
          p.bytes.push_back(static_cast<uint8_t>(v));
          p.bytes.push_back(static_cast<uint8_t>(v >> 8));
        };
        put(pick(0, 1279));
        put(pick(0, 399));
        for (int n = pick(0, 21); n > 0; --n) {
          put(pick(-40, 40));
          put(pick(-40, 40));
        }
        anySegment = false;
        break;
      }
      [[fallthrough]];
    case ArgKind::Bitmap: {
      // Their extent follows from counts and sizes the slot interprets; they
      // stay in the host's data block, all of which the driver may read.
      p.bytes.resize(static_cast<std::size_t>(pick(1, 200)));
      for (auto& b : p.bytes) b = static_cast<uint8_t>(pick(0, 255));
      anySegment = false;
      break;
    }
    case ArgKind::Word:
    case ArgKind::Int: return;
  }
  p.at = where(p.bytes.size(), anySegment);
  c.words.push_back(p.at.segment);
  c.words.push_back(p.at.offset);
  c.placements.push_back(std::move(p));
}

FuzzCall HostileCalls::next() {
  if (!opening_.empty()) {
    FuzzCall first = std::move(opening_.back());
    opening_.pop_back();
    return first;
  }
  FuzzCall c;
  if (chance(0.02)) {
    static constexpr uint16_t kMagics[] = {0xA55A, 0xA55A, 0xA55B, 0x0000, 0xA55C};
    c.handshake = true;
    c.magic = chance(0.9) ? kMagics[pick(0, 4)] : static_cast<uint16_t>(pick(0, 0xFFFF));
    c.deviceInfo = static_cast<uint16_t>(pick(0, 0xFFFF));
    return c;
  }
  const auto& catalog = host::slotCatalog();
  const host::SlotDescription& s = catalog[static_cast<std::size_t>(pick(0, static_cast<int>(catalog.size()) - 1))];
  c.slot = s.number;
  const std::string_view name = s.name;
  // A hostile window, origin or zoom stays until the next one: they are
  // set hostile less often, so that episodes keep drawing.
  const bool sane = !chance(hostility_ / 3);
  if (name == "SetClipWindow" && sane) {  // an ordered window on the screen
    if (chance(0.5)) {
      c.words = {0, 0, 1279, 399};
      return c;
    }
    const int x1 = pick(0, 1279), y1 = pick(0, 399);
    c.words = {static_cast<uint16_t>(pick(0, x1)), static_cast<uint16_t>(pick(0, y1)), static_cast<uint16_t>(x1),
               static_cast<uint16_t>(y1)};
    return c;
  }
  if (name == "SetOrigin" && sane) {
    c.words = {static_cast<uint16_t>(pick(0, 200)), static_cast<uint16_t>(pick(0, 100))};
    return c;
  }
  if (name == "SetZoom" && sane) {
    c.words = {static_cast<uint16_t>(pick(1, 4))};
    return c;
  }
  const bool relative = name.ends_with("Rel");
  for (const host::ArgDescription& a : s.args) {
    switch (a.kind) {
      case ArgKind::Word: c.words.push_back(wordArg(a)); break;
      case ArgKind::Int: c.words.push_back(intArg(a, relative)); break;
      case ArgKind::Points:
        c.words.push_back(hostile() ? edge() : static_cast<uint16_t>(pick(0, 20)));
        pointer(c, a);
        break;
      default: pointer(c, a); break;
    }
  }
  return c;
}

}  // namespace wy700::fuzz

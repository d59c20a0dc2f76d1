// Seeded random calls with the arguments a careless or hostile host passes:
// every slot of the catalogue, words at the edges of their 16-bit range,
// inverted and oversized windows, origins anywhere, zooms up to 0xFFFF,
// stroke sizes of both signs, far pointers at the end of a segment and at
// FFFF:FFFx, counts that claim more than the text, handshakes, opens and
// closes in any order. Some episodes stay closer to what a sane host passes,
// so that drawing paths are compared too.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "host/slot_catalog.h"
#include "tests/fuzz/fuzz_call.h"

namespace wy700::fuzz {

class HostileCalls {
 public:
  // `hostData` is the segment of the host's data block (the same on every host).
  HostileCalls(uint64_t seed, uint16_t hostData);

  FuzzCall next();

 private:
  FuzzCall slotCall(std::string_view name, std::vector<uint16_t> words);
  FuzzCall open(uint16_t maxZoom);
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  bool hostile() { return chance(hostility_); }

  uint16_t edge();
  uint16_t intArg(const host::ArgDescription& a, bool relative);
  uint16_t wordArg(const host::ArgDescription& a);
  host::FarPtr where(std::size_t bytes, bool anySegment);
  void pointer(FuzzCall& c, const host::ArgDescription& a);
  std::vector<uint8_t> text(int n);

  std::mt19937_64 rng_;
  uint16_t hostData_;
  double hostility_;
  uint16_t dataCursor_ = 0;
  std::vector<FuzzCall> opening_;  // the calls an episode starts with, last first
};

}  // namespace wy700::fuzz

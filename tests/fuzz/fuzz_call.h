// One call of a hostile run as data, so that it can be made identically on
// both hosts, replayed while a failure is shrunk, and written as a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace wy700::fuzz {

// Bytes the host writes before the call and hands the driver.
struct Placement {
  host::FarPtr at;
  std::vector<uint8_t> bytes;
  bool outCell = false;  // the driver may write it
};

struct FuzzCall {
  bool handshake = false;  // Entry magic deviceInfo, else a slot call
  uint16_t magic = 0;
  uint16_t deviceInfo = 0;
  int slot = 0;
  std::vector<uint16_t> words;
  std::vector<Placement> placements;
};

// The lines of a call script the wy700 tool runs: place ... then Call or Entry.
std::string scriptLines(const FuzzCall& call);

// The same call as lines every host runs, DOSBox included: a slot with
// far-pointer arguments becomes a named call whose data the tool places in
// the host's data block (the bytes the call was given, wherever it was
// given them), so no absolute segment appears; the others stay raw calls.
std::string portableScriptLines(const FuzzCall& call);

}  // namespace wy700::fuzz

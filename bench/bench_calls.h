// What every benchmark file does alike: open a host on the whole screen,
// skip a benchmark when the image host cannot start, count the
// instructions of a repeated call, and register each case twice, once on
// the native host (time) and once on the image host (instructions).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"

namespace wy700::bench {

// A host of `kind` past the handshake with the display open (zoom up to
// maxZoom), the clip window the whole screen, the origin at 0, 0, and the
// raster mode XOR when asked for.
inline std::unique_ptr<host::Host> openScreen(const char* kind, uint16_t maxZoom, bool xorMode = false) {
  std::unique_ptr<host::Host> h = host::makeHost(kind);
  h->guardReads(false);  // time the driver, not the test harness's read guard
  h->handshake();
  const host::FarPtr segment = h->cell(2);
  const host::FarPtr status = h->cell(1);
  h->call("OpenDisplay", {segment.segment, segment.offset, maxZoom, status.segment, status.offset});
  h->call("SetClipWindow", {0, 0, 1279, 399});
  h->call("SetOrigin", {0, 0});
  if (xorMode) h->call("SetXorMode", {});
  return h;
}

// Runs open() into `opened`. Where the image host cannot start (no image
// built), the benchmark is skipped with the reason and false comes back.
template <class Opened, class Open>
bool openOrSkip(benchmark::State& state, Opened& opened, Open open) {
  try {
    opened = open();
    return true;
  } catch (const std::exception& e) {
    state.SkipWithError((std::string("image host not available: ") + e.what()).c_str());
    return false;
  }
}

// Calls `slot` once per iteration with instruction counting on, and
// reports (and returns) the instructions of the last call.
inline uint64_t countPerCall(benchmark::State& state, host::Host& h, int slot, std::span<const uint16_t> args) {
  h.countInstructions(true);
  uint64_t count = 0;
  for (auto _ : state) {
    h.call(slot, args);
    count = h.lastInstructionCount();
  }
  state.counters["instructions"] = static_cast<double>(count);
  return count;
}

// Arguments written as ints (negative coordinates among them) as the
// 16-bit words a call takes.
inline std::vector<uint16_t> words(const std::vector<int>& values) {
  std::vector<uint16_t> out;
  for (int v : values) out.push_back(static_cast<uint16_t>(v));
  return out;
}

// Registers native/NAME with `native` and image/NAME with `image` for
// every case. An image run's count is the same each time, so two
// iterations do.
template <class Case, std::size_t N>
bool registerOnBothHosts(const Case (&cases)[N], void (*native)(benchmark::State&, const Case&),
                         void (*image)(benchmark::State&, const Case&)) {
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((std::string("native/") + c.name).c_str(), native, c);
    benchmark::RegisterBenchmark((std::string("image/") + c.name).c_str(), image, c)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

}  // namespace wy700::bench

// Driver calls against a peer doing the same work (memset, cairo), timed
// back to back in the same benchmark loop so that both see the same machine
// load. Each benchmark reports driver_us and peer_us per operation and
// their ratio (driver / peer: below 1 the driver is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "bench/bench_calls.h"
#include "host/host.h"

namespace wy700::bench {

// Runs `driver` and `peer` `reps` times each per benchmark iteration.
inline void comparePeer(benchmark::State& state, const std::function<void()>& driver,
                        const std::function<void()>& peer, int reps = 16) {
  using Clock = std::chrono::steady_clock;
  Clock::duration driverTime{}, peerTime{};
  int64_t operations = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) driver();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    for (int i = 0; i < reps; ++i) peer();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    driverTime += t1 - t0;
    peerTime += t2 - t1;
    operations += reps;
  }
  const double driverUs = std::chrono::duration<double, std::micro>(driverTime).count() / operations;
  const double peerUs = std::chrono::duration<double, std::micro>(peerTime).count() / operations;
  state.counters["driver_us"] = driverUs;
  state.counters["peer_us"] = peerUs;
  state.counters["ratio"] = driverUs / peerUs;
}

// A driver call by slot number with its argument words.
template <std::size_t N>
std::function<void()> slotCall(host::Host& h, int slot, std::array<uint16_t, N> args) {
  return [&h, slot, args] { h.call(slot, std::span<const uint16_t>(args)); };
}

}  // namespace wy700::bench

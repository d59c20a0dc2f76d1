// DrawBitmap of a 64 x 64 image: time per call on the native build, and
// instructions per call in the DOS image (run on the emulated CPU).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bench/bench_calls.h"
#include "host/host.h"

namespace {

using wy700::host::FarPtr;
using wy700::host::Host;

constexpr int kDrawBitmap = 32;
constexpr int kSide = 64;
constexpr uint16_t kRowBytes = kSide / 8;

struct Draw {
  const char* name;
  uint16_t x;     // device column of the image's left edge
  uint16_t mode;  // 0: as it is; 1: a quarter turn
};

const Draw kDraws[] = {
    {"DrawBitmap/64x64_aligned", 320, 0},
    {"DrawBitmap/64x64_bit_offset_3", 323, 0},
    {"DrawBitmap/64x64_quarter_turn", 320, 1},
};

// A 64 x 64 picture with about half its pixels set: a byte pattern that
// varies along rows and columns.
std::vector<uint8_t> picture() {
  std::vector<uint8_t> bytes(kRowBytes * kSide);
  for (int i = 0; i < static_cast<int>(bytes.size()); ++i)
    bytes[i] = static_cast<uint8_t>(0x5A ^ (i * 37) ^ (i >> 3));
  return bytes;
}

struct Setup {
  std::unique_ptr<Host> host;
  std::array<uint16_t, 9> args{};
};

Setup openHost(const char* kind, const Draw& d) {
  Setup s;
  s.host = wy700::bench::openScreen(kind, 1, true);  // XOR: every call draws the same work
  Host& h = *s.host;
  h.call("MoveTo", {d.x, 100});
  const FarPtr p = h.place(picture());
  s.args = {p.segment, p.offset, kSide, kRowBytes, 0, 0, kSide - 1, kSide - 1, d.mode};
  return s;
}

void nativeCall(benchmark::State& state, const Draw& d) {
  Setup s = openHost("native", d);
  for (auto _ : state) s.host->call(kDrawBitmap, std::span<const uint16_t>(s.args));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kSide);
}

void imageInstructions(benchmark::State& state, const Draw& d) {
  Setup s;
  if (!wy700::bench::openOrSkip(state, s, [&] { return openHost("image", d); })) return;
  const uint64_t count = wy700::bench::countPerCall(state, *s.host, kDrawBitmap, s.args);
  state.counters["per_source_byte"] = static_cast<double>(count) / (kRowBytes * kSide);
}

const bool registered = wy700::bench::registerOnBothHosts(kDraws, nativeCall, imageInstructions);

}  // namespace

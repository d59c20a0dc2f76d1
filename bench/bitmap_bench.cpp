// DrawBitmap of a 64 x 64 image and of the largest images that reach the
// screen: time per call on the native build, and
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

struct Draw {
  const char* name;
  uint16_t x;     // device column of the image's left edge
  uint16_t mode;  // 0: as it is; 1: a quarter turn
  uint16_t width = kSide, height = kSide;
  uint16_t y = 100;
};

const Draw kDraws[] = {
    {"DrawBitmap/64x64_aligned", 320, 0},
    {"DrawBitmap/64x64_bit_offset_3", 323, 0},
    {"DrawBitmap/64x64_quarter_turn", 320, 1},
    // The largest images that reach the screen: the whole screen at a bit
    // offset, and the largest quarter turn the WorkBuffer holds.
    {"DrawBitmap/worst_1280x400_bit_offset_3", 3, 0, 1280, 400, 0},
    {"DrawBitmap/worst_quarter_turn_376x160", 0, 1, 376, 160, 0},
};

// A picture with about half its pixels set: a byte pattern that varies
// along rows and columns.
std::vector<uint8_t> picture(const Draw& d) {
  std::vector<uint8_t> bytes(d.width / 8 * d.height);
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
  h.call("MoveTo", {d.x, d.y});
  const FarPtr p = h.place(picture(d));
  const uint16_t rowBytes = d.width / 8;
  // A quarter turn draws the picture turned: its rows are the height's bytes.
  const uint16_t drawnRows = d.mode == 1 ? d.width : d.height;
  const uint16_t drawnRowBytes = d.mode == 1 ? static_cast<uint16_t>(d.height / 8) : rowBytes;
  s.args = {p.segment, p.offset, drawnRows, drawnRowBytes, 0, 0, static_cast<uint16_t>(d.width - 1),
            static_cast<uint16_t>(d.height - 1), d.mode};
  return s;
}

void nativeCall(benchmark::State& state, const Draw& d) {
  Setup s = openHost("native", d);
  for (auto _ : state) s.host->call(kDrawBitmap, std::span<const uint16_t>(s.args));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * d.width / 8 * d.height);
}

void imageInstructions(benchmark::State& state, const Draw& d) {
  Setup s;
  if (!wy700::bench::openOrSkip(state, s, [&] { return openHost("image", d); })) return;
  const uint64_t count = wy700::bench::countPerCall(state, *s.host, kDrawBitmap, s.args);
  state.counters["per_source_byte"] = static_cast<double>(count) / (d.width / 8 * d.height);
}

const bool registered = wy700::bench::registerOnBothHosts(kDraws, nativeCall, imageInstructions);

}  // namespace

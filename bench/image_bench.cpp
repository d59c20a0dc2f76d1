// The DOS image's shell operations on the emulated CPU: instructions per
// call (entry stub included), and the time the image host takes per call.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_calls.h"
#include "host/host.h"
#include "host/image_host.h"

namespace {

using wy700::host::FarPtr;
using wy700::host::Host;

// The image host counting instructions; null (the benchmark skipped) when
// it cannot start.
std::unique_ptr<Host> imageHost(benchmark::State& state) {
  std::unique_ptr<Host> h;
  if (!wy700::bench::openOrSkip(state, h, [] { return wy700::host::makeHost("image"); })) return nullptr;
  h->countInstructions(true);
  return h;
}

struct OpenCells {
  FarPtr segment, status;
};
OpenCells cells(Host& h) { return {h.cell(2), h.cell(1)}; }
void open(Host& h, const OpenCells& c, uint16_t maxZoom) {
  h.call("OpenDisplay", {c.segment.segment, c.segment.offset, maxZoom, c.status.segment, c.status.offset});
}

void report(benchmark::State& state, uint64_t instructions) {
  state.counters["instructions"] = static_cast<double>(instructions);
}

// The cheapest call: entry stub, dispatch and one field read.
void BM_ImageGetColor(benchmark::State& state) {
  auto h = imageHost(state);
  if (!h) return;
  for (auto _ : state) h->call("GetColor", {});
  report(state, h->lastInstructionCount());
}
BENCHMARK(BM_ImageGetColor);

void BM_ImageHandshake(benchmark::State& state) {
  auto h = imageHost(state);
  if (!h) return;
  const uint16_t magic = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    h->forgetPlacements();  // the block goes to the same place each time
    h->handshake(magic);
  }
  report(state, h->lastInstructionCount());
}
BENCHMARK(BM_ImageHandshake)->Arg(0xA55A)->Arg(0xA55B);

void BM_ImageSetXorMode(benchmark::State& state) {
  auto h = imageHost(state);
  if (!h) return;
  for (auto _ : state) h->call("SetXorMode", {});
  report(state, h->lastInstructionCount());
}
BENCHMARK(BM_ImageSetXorMode);

// Opening: BIOS state, board set-up, clearing 64,000 bytes, the blocks.
void BM_ImageOpenDisplay(benchmark::State& state) {
  auto h = imageHost(state);
  if (!h) return;
  const OpenCells c = cells(*h);
  const uint16_t maxZoom = static_cast<uint16_t>(state.range(0));
  uint64_t openCount = 0;
  for (auto _ : state) {
    open(*h, c, maxZoom);
    openCount = h->lastInstructionCount();
    state.PauseTiming();
    h->call("CloseDisplay", {});
    state.ResumeTiming();
  }
  report(state, openCount);
  state.counters["per_fb_byte"] = static_cast<double>(openCount) / 64000.0;
}
BENCHMARK(BM_ImageOpenDisplay)->Arg(1)->Arg(2)->Arg(51);

// A new zoom table: SetZoom 2 right after SetZoom 3, so each call rebuilds
// the 2,560 entries.
void BM_ImageSetZoomNewTable(benchmark::State& state) {
  auto h = imageHost(state);
  if (!h) return;
  const OpenCells c = cells(*h);
  open(*h, c, 4);
  uint64_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    h->call("SetZoom", {3});
    state.ResumeTiming();
    h->call("SetZoom", {2});
    count = h->lastInstructionCount();
  }
  report(state, count);
}
BENCHMARK(BM_ImageSetZoomNewTable);

// Closing: clearing the frame buffer, blanking 32,767 text words, BIOS calls.
void BM_ImageCloseDisplay(benchmark::State& state) {
  auto h = imageHost(state);
  if (!h) return;
  const OpenCells c = cells(*h);
  uint64_t closeCount = 0;
  for (auto _ : state) {
    state.PauseTiming();
    open(*h, c, 1);
    state.ResumeTiming();
    h->call("CloseDisplay", {});
    closeCount = h->lastInstructionCount();
  }
  report(state, closeCount);
}
BENCHMARK(BM_ImageCloseDisplay);

// What the per-instruction access check costs: the same drawing calls with
// the check on (argument 1) and off (0).
void BM_ImageAccessCheck(benchmark::State& state) {
  std::unique_ptr<wy700::host::ImageHost> h;
  if (!wy700::bench::openOrSkip(state, h, [] {
        return std::make_unique<wy700::host::ImageHost>(wy700::host::defaultImagePath());
      }))
    return;
  h->checkMemoryAccesses(state.range(0) != 0);
  h->handshake();
  const OpenCells c = cells(*h);
  open(*h, c, 1);
  h->call("SetClipWindow", {0, 0, 1279, 399});
  const FarPtr text = h->countedString("The quick brown fox jumps over the lazy dog");
  auto draw = [&] {
    uint64_t instructions = 0;
    h->call("FillRect", {0, 0, 1279, 399});
    instructions += h->lastInstructionCount();
    h->call("DrawLine", {0, 0, 1279, 399});
    instructions += h->lastInstructionCount();
    h->call("BitmapText", {text.segment, text.offset, 8, 100});
    return instructions + h->lastInstructionCount();
  };
  h->countInstructions(true);
  const uint64_t instructions = draw();
  h->countInstructions(false);
  for (auto _ : state) draw();
  report(state, instructions);
  state.counters["ns_per_instruction"] = benchmark::Counter(
      static_cast<double>(instructions) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImageAccessCheck)->Arg(0)->Arg(1);

}  // namespace

// Bus lines and thick arcs: time per call on the native build, and
// instructions per call in the DOS image (run on the emulated CPU).
#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "bench/bench_calls.h"
#include "host/host.h"

namespace {

using wy700::host::Host;

struct ShapeCall {
  const char* name;
  int slot;
  std::vector<int> args;
  bool xorMode = false;
};

constexpr int DRAW_ARC = 17, BUS_LINE = 19;

const ShapeCall kCalls[] = {
    // 300 pixels along x at a general slope: three 301-pixel lines.
    {"BusLine/general_300", BUS_LINE, {100, 100, 400, 210}},
    {"BusLine/general_300_xor", BUS_LINE, {100, 100, 400, 210}, true},
    {"BusLine/horizontal_300", BUS_LINE, {100, 100, 400, 100}},
    // A quarter ring from due right to due down: 110 rows.
    {"DrawArc/quarter_r100_w10", DRAW_ARC, {640, 200, 840, 200, 640, 400, 100, 10}},
    {"DrawArc/quarter_r100_w10_xor", DRAW_ARC, {640, 200, 840, 200, 640, 400, 100, 10}, true},
    {"DrawArc/half_r190_w41", DRAW_ARC, {640, 200, 640, 0, 640, 399, 150, 41}},
    // Huge rings whose visible part is a band of the screen: the cost
    // follows the rows and columns on the screen, not the radius.
    {"DrawArc/ring_r32567_from_below", DRAW_ARC, {640, 32767, 640, 0, 1400, 400, 32567, 11}},
    {"DrawArc/flat_edge_w32767", DRAW_ARC, {640, 200, 32767, 201, 32767, 199, 1, 32767}},
    {"DrawArc/ring_off_screen_r32767", DRAW_ARC, {640, 200, 700, 200, 640, 300, 32767, 32767}},
};

void nativeCall(benchmark::State& state, const ShapeCall& call) {
  std::unique_ptr<Host> h = wy700::bench::openScreen("native", 4, call.xorMode);
  const std::vector<uint16_t> args = wy700::bench::words(call.args);
  for (auto _ : state) h->call(call.slot, std::span<const uint16_t>(args));
}

void imageInstructions(benchmark::State& state, const ShapeCall& call) {
  std::unique_ptr<Host> h;
  if (!wy700::bench::openOrSkip(state, h, [&] { return wy700::bench::openScreen("image", 4, call.xorMode); })) return;
  wy700::bench::countPerCall(state, *h, call.slot, wy700::bench::words(call.args));
}

const bool registered = wy700::bench::registerOnBothHosts(kCalls, nativeCall, imageInstructions);

}  // namespace

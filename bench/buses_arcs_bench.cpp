// Bus lines and thick arcs: time per call on the native build, and
// instructions per call in the DOS image (run on the emulated CPU).
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

std::vector<uint16_t> words(const std::vector<int>& values) {
  std::vector<uint16_t> out;
  for (int v : values) out.push_back(static_cast<uint16_t>(v));
  return out;
}

std::unique_ptr<Host> openHost(const char* kind, bool xorMode) {
  std::unique_ptr<Host> h = wy700::host::makeHost(kind);
  h->handshake();
  const auto segment = h->cell(2);
  const auto status = h->cell(1);
  h->call("OpenDisplay", {segment.segment, segment.offset, 4, status.segment, status.offset});
  h->call("SetClipWindow", {0, 0, 1279, 399});
  h->call("SetOrigin", {0, 0});
  if (xorMode) h->call("SetXorMode", {});
  return h;
}

void nativeCall(benchmark::State& state, const ShapeCall& call) {
  std::unique_ptr<Host> h = openHost("native", call.xorMode);
  const std::vector<uint16_t> args = words(call.args);
  for (auto _ : state) h->call(call.slot, std::span<const uint16_t>(args));
}

void imageInstructions(benchmark::State& state, const ShapeCall& call) {
  std::unique_ptr<Host> h;
  try {
    h = openHost("image", call.xorMode);
  } catch (const std::exception& e) {
    state.SkipWithError((std::string("image host not available: ") + e.what()).c_str());
    return;
  }
  h->countInstructions(true);
  const std::vector<uint16_t> args = words(call.args);
  uint64_t count = 0;
  for (auto _ : state) {
    h->call(call.slot, std::span<const uint16_t>(args));
    count = h->lastInstructionCount();
  }
  state.counters["instructions"] = static_cast<double>(count);
}

const bool registered = [] {
  for (const ShapeCall& c : kCalls) {
    benchmark::RegisterBenchmark((std::string("native/") + c.name).c_str(), nativeCall, c);
    benchmark::RegisterBenchmark((std::string("image/") + c.name).c_str(), imageInstructions, c)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

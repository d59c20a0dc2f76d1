// Grid, ovals and traces: time per call on the native build, and
// instructions per call in the DOS image (run on the emulated CPU).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_calls.h"
#include "host/host.h"

namespace {

using wy700::host::Host;

struct ShapeCall {
  const char* name;
  const char* slot;
  std::vector<int> args;
  bool xorMode = false;
};

const ShapeCall kShapes[] = {
    {"DrawOval/filled_circle_r50", "DrawOval", {640, 200, 50, 50, 1}},
    {"DrawOval/filled_circle_r50_xor", "DrawOval", {640, 200, 50, 50, 1}, true},
    {"DrawOval/outline_circle_r150", "DrawOval", {640, 200, 150, 150, 0}},
    {"DrawOval/filled_obround_200x40", "DrawOval", {640, 200, 100, 20, 1}},
    {"DrawTrace/general_w9_300px_round", "DrawTrace", {500, 100, 780, 210, 9, 2}},
    {"DrawTrace/diagonal_w9_300px_round", "DrawTrace", {500, 50, 712, 262, 9, 2}},
    {"DrawTrace/general_w9_300px_square", "DrawTrace", {500, 100, 780, 210, 9, 1}},
    {"DrawGrid/full_window_spacing_10", "DrawGrid", {10}},
    // Far larger than the screen: the cost follows what lies on it.
    {"DrawOval/outline_circle_r30000_crossing", "DrawOval", {640, 30200, 30000, 30000, 0}},
    {"DrawTrace/general_w31_ends_far_apart", "DrawTrace", {-30000, -9000, 30000, 9300, 31, 2}},
};

int slotOf(const char* name) {
  static const std::vector<std::pair<std::string, int>> slots = {
      {"DrawOval", 21}, {"DrawGrid", 25}, {"DrawTrace", 41}};
  for (const auto& [n, s] : slots)
    if (n == name) return s;
  return -1;
}

void nativeCall(benchmark::State& state, const ShapeCall& shape) {
  std::unique_ptr<Host> h = wy700::bench::openScreen("native", 4, shape.xorMode);
  const std::vector<uint16_t> args = wy700::bench::words(shape.args);
  const int slot = slotOf(shape.slot);
  for (auto _ : state) h->call(slot, args);
}

void imageInstructions(benchmark::State& state, const ShapeCall& shape) {
  std::unique_ptr<Host> h;
  if (!wy700::bench::openOrSkip(state, h, [&] { return wy700::bench::openScreen("image", 4, shape.xorMode); })) return;
  wy700::bench::countPerCall(state, *h, slotOf(shape.slot), wy700::bench::words(shape.args));
}

const bool registered = wy700::bench::registerOnBothHosts(kShapes, nativeCall, imageInstructions);

}  // namespace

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
  // The worst cases: a window far larger than the screen (empty: the
  // screen) and a zoom (the display opened for it).
  std::vector<int> window = {};
  int zoom = 1;
};

const std::vector<int> kHugeWindow = {-32768, -32768, 32767, 32767};

const ShapeCall kShapes[] = {
    {"DrawOval/filled_circle_r50", "DrawOval", {640, 200, 50, 50, 1}},
    {"DrawOval/filled_circle_r50_xor", "DrawOval", {640, 200, 50, 50, 1}, true},
    {"DrawOval/filled_circle_r150", "DrawOval", {640, 200, 150, 150, 1}},
    {"DrawOval/outline_circle_r150_zoom3", "DrawOval", {1920, 600, 450, 450, 0}, false, {0, 0, 3839, 1199}, 3},
    {"DrawOval/outline_circle_r150", "DrawOval", {640, 200, 150, 150, 0}},
    {"DrawOval/filled_obround_200x40", "DrawOval", {640, 200, 100, 20, 1}},
    {"DrawTrace/general_w9_300px_round", "DrawTrace", {500, 100, 780, 210, 9, 2}},
    {"DrawTrace/diagonal_w9_300px_round", "DrawTrace", {500, 50, 712, 262, 9, 2}},
    {"DrawTrace/general_w9_300px_square", "DrawTrace", {500, 100, 780, 210, 9, 1}},
    {"DrawTrace/shallow_w21_1000px_round", "DrawTrace", {140, 200, 1140, 230, 21, 2}},
    {"DrawTrace/shallow_w21_1000px_square", "DrawTrace", {140, 200, 1140, 230, 21, 1}},
    {"DrawTrace/general_w9_300px_round_xor", "DrawTrace", {500, 100, 780, 210, 9, 2}, true},
    {"DrawGrid/full_window_spacing_10", "DrawGrid", {10}},
    // Far larger than the screen: the cost follows what lies on it.
    {"DrawOval/outline_circle_r30000_crossing", "DrawOval", {640, 30200, 30000, 30000, 0}},
    {"DrawTrace/general_w31_ends_far_apart", "DrawTrace", {-30000, -9000, 30000, 9300, 31, 2}},
    // Windows of the whole coordinate range: the cost follows the screen.
    {"worst/DrawOval_obround_huge_window", "DrawOval", {0, 0, 65535, 32767, 1}, false, kHugeWindow},
    {"worst/DrawOval_filled_r32767_zoom51", "DrawOval", {0, 0, 32767, 32767, 1}, false, kHugeWindow, 51},
    {"worst/DrawOval_outline_r32767_zoom51", "DrawOval", {0, 0, 32767, 32767, 0}, false, kHugeWindow, 51},
    {"worst/DrawOval_outline_r32767_zoom32767", "DrawOval", {0, 0, 32767, 32767, 0}, false, kHugeWindow, 32767},
    {"worst/DrawOval_filled_r32767_zoom32767", "DrawOval", {0, 0, 32767, 32767, 1}, false, kHugeWindow, 32767},
    {"worst/DrawOval_outline_r398_zoom2", "DrawOval", {1280, 400, 398, 398, 0}, false, {0, 0, 32767, 32767}, 2},
    {"worst/DrawGridOffset_1_huge_window", "DrawGridOffset", {1, 0, 0}, false, kHugeWindow},
    // The window -32768..32767: at zoom 1 a diagonal as wide as the range;
    // at zoom 32767 the bodies are bounded by the 400 device rows, the
    // round ends are the filled circles'.
    {"DrawTrace/worst_diagonal_w65535_zoom1", "DrawTrace", {-32768, -32768, 32767, 32767, 65535, 3}, false, kHugeWindow, 1},
    {"DrawTrace/worst_general_w65535_zoom1", "DrawTrace", {-32768, 100, 32767, -100, 65535, 1}, false, kHugeWindow, 1},
    {"DrawTrace/worst_vertical_w65535_zoom32767_square", "DrawTrace", {0, -32768, 0, 32767, 65535, 1}, false, kHugeWindow, 32767},
    {"DrawTrace/worst_vertical_w65535_zoom32767_round", "DrawTrace", {0, -32768, 0, 32767, 65535, 2}, false, kHugeWindow, 32767},
    {"DrawTrace/worst_general_w65535_zoom32767_square", "DrawTrace", {-32768, 100, 32767, -100, 65535, 1}, false, kHugeWindow, 32767},
    {"DrawTrace/worst_general_w65535_zoom32767_round", "DrawTrace", {-32768, 100, 32767, -100, 65535, 2}, false, kHugeWindow, 32767},
};

int slotOf(const char* name) {
  static const std::vector<std::pair<std::string, int>> slots = {
      {"DrawOval", 21}, {"DrawGrid", 25}, {"DrawGridOffset", 26}, {"DrawTrace", 41}};
  for (const auto& [n, s] : slots)
    if (n == name) return s;
  return -1;
}

std::unique_ptr<Host> openFor(const char* kind, const ShapeCall& shape) {
  std::unique_ptr<Host> h = wy700::bench::openScreen(kind, shape.zoom > 4 ? shape.zoom : 4, shape.xorMode);
  if (!shape.window.empty()) h->call(11, wy700::bench::words(shape.window));  // SetClipWindow
  if (shape.zoom != 1) h->call("SetZoom", {static_cast<uint16_t>(shape.zoom)});
  return h;
}

void nativeCall(benchmark::State& state, const ShapeCall& shape) {
  std::unique_ptr<Host> h = openFor("native", shape);
  const std::vector<uint16_t> args = wy700::bench::words(shape.args);
  const int slot = slotOf(shape.slot);
  for (auto _ : state) h->call(slot, args);
}

void imageInstructions(benchmark::State& state, const ShapeCall& shape) {
  std::unique_ptr<Host> h;
  if (!wy700::bench::openOrSkip(state, h, [&] { return openFor("image", shape); })) return;
  wy700::bench::countPerCall(state, *h, slotOf(shape.slot), wy700::bench::words(shape.args));
}

const bool registered = wy700::bench::registerOnBothHosts(kShapes, nativeCall, imageInstructions);

}  // namespace

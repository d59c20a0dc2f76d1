// The largest calls known, in image instructions: every shape with the
// arguments, window, origin and zoom that make it walk the most. A call the
// image host stops at its instruction budget is reported (label and
// counter), not taken as a failure of the run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_calls.h"
#include "host/host.h"
#include "host/image_host.h"
#include "host/slot_catalog.h"

namespace {

using wy700::host::Host;

constexpr std::array<int, 4> kScreen = {0, 0, 1279, 399};
constexpr std::array<int, 4> kWidest = {-32768, -32768, 32767, 32767};

struct WorstCase {
  const char* name;
  std::array<int, 4> window;
  uint16_t zoom;
  const char* slot;  // the slot's name
  std::vector<int> args;
  bool xorMode = false;
  std::array<int, 2> origin = {0, 0};
};

const WorstCase kCases[] = {
    // Shapes that walk the logical window: the cases the device bound is for.
    {"DrawOval/outline_65535x32767_widest_window", kWidest, 1, "DrawOval", {0, 0, 65535, 32767, 1}},
    {"DrawTrace/65535_wide_corner_to_corner_widest_window", kWidest, 1, "DrawTrace",
     {-32768, -32768, 32767, 32767, 65535, 3}},
    {"DrawTrace/65535_wide_45_degrees_up_right_widest_window", kWidest, 1, "DrawTrace",
     {-31000, -32768, -32000, -31768, 65535, 1}},
    {"DrawTrace/60001_wide_45_degrees_near_the_corner_widest_window", kWidest, 1, "DrawTrace",
     {-31000, -32000, -32000, -31000, 60001, 1}},
    {"DrawGridOffset/spacing_1_widest_window", kWidest, 1, "DrawGridOffset", {1, 0, 0}},
    {"DrawTrace/vertical_65535_wide_zoom_32767", kWidest, 32767, "DrawTrace", {0, -32768, 0, 32767, 65535, 2}},
    {"DrawOval/outline_65535x32767_zoom_32767", kWidest, 32767, "DrawOval", {0, 0, 65535, 32767, 1}},
    {"DrawTrace/shallow_65535_wide_zoom_32767", kWidest, 32767, "DrawTrace", {-32768, 100, 32767, -100, 65535, 2}},
    // The largest of the lines, buses and rectangles: the longest device
    // walks and the full screen, whatever the window (a window larger than
    // the screen only cuts them sooner).
    {"BusLine/corner_to_corner", kScreen, 1, "BusLine", {0, 0, 1279, 399}},
    {"BusLine/corner_to_corner_zoom_2", kScreen, 2, "BusLine", {0, 0, 2559, 799}},
    {"DashedLine/corner_to_corner_widest_window", kWidest, 1, "DashedLine", {-32768, -32768, 32767, 32767}},
    {"DrawLine/corner_to_corner_xor", kScreen, 1, "DrawLine", {0, 0, 1279, 399}, true},
    {"DrawLine/clipped_far_ends_zoom_32767", kWidest, 32767, "DrawLine", {-32768, -32767, 32767, 32766}},
    {"InvertRect/widest_window", kWidest, 1, "InvertRect", {-32768, -32768, 32767, 32767}},
    {"FillRect/unaligned_whole_screen_xor", kWidest, 1, "FillRect", {-32768, -32768, 1276, 32767}, true},
    {"ClearRect/unaligned_whole_screen", kScreen, 1, "ClearRect", {3, 0, 1276, 399}},
    // The largest call of `wy700_fuzz --calls 200000 --jobs 4 --seed 19019`
    // (23,952,630 instructions there), here in the widest window.
    {"fuzz/largest_call_DrawOval", kWidest, 1, "DrawOval", {52, 47607, 42492, 44947, 6517}},
    // The largest call of `wy700_fuzz --calls 300000 --jobs 15 --seed 424242`
    // (13,436,658 instructions there): `DrawTraceRel 2 2 32767 15` from
    // (399, -14579), a 45-degree trace whose lines cross a window far larger
    // than the screen.
    {"fuzz/largest_call_DrawTraceRel", {-32768, -11858, 28895, 130}, 1, "DrawTrace", {399, -14579, 401, -14577, 32767, 15}},
    // A 45-degree trace nearly as wide as the range in a window far larger
    // than the screen, found by a random search: some ends of its lines lie
    // beyond the range and are held, so its 46,000 lines are each clipped
    // to the window, and almost none reaches the screen.
    {"DrawTrace/65416_wide_45_degrees_held_lines_wide_window_xor", {-26674, -19628, 31768, 18350}, 1, "DrawTrace",
     {605, -18401, 430, -18576, 65416, 2}, true, {-21177, -6380}},
};

void worstCase(benchmark::State& state, const WorstCase& c) {
  std::unique_ptr<Host> h;
  if (!wy700::bench::openOrSkip(state, h, [&] { return wy700::bench::openScreen("image", 0, c.xorMode); })) return;
  h->call("SetClipWindow", {static_cast<uint16_t>(c.window[0]), static_cast<uint16_t>(c.window[1]),
                            static_cast<uint16_t>(c.window[2]), static_cast<uint16_t>(c.window[3])});
  h->call("SetZoom", {c.zoom});
  h->call("SetOrigin", {static_cast<uint16_t>(c.origin[0]), static_cast<uint16_t>(c.origin[1])});
  const std::vector<uint16_t> args = wy700::bench::words(c.args);
  const int slot = wy700::host::slotNumber(c.slot).value();
  h->countInstructions(true);
  bool pastBudget = false;
  uint64_t count = 0;
  for (auto _ : state) {
    try {
      h->call(slot, args);
      count = h->lastInstructionCount();
    } catch (const std::exception&) {  // stopped at the budget: report it
      pastBudget = true;
      count = wy700::host::ImageHost::kDefaultInstructionBudget;
    }
  }
  state.counters["instructions"] = static_cast<double>(count);
  state.counters["past_budget"] = pastBudget ? 1 : 0;
  if (pastBudget) state.SetLabel("past the image host's 50,000,000-instruction budget");
}

const bool registered = [] {
  for (const WorstCase& c : kCases)
    benchmark::RegisterBenchmark((std::string("worst/image/") + c.name).c_str(), worstCase, c)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

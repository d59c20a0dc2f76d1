// Lines and rectangles: time per call on the native build, and
// instructions per call in the DOS image (run on the emulated CPU).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "bench/bench_calls.h"
#include "host/host.h"

namespace {

using wy700::host::Host;

// One benchmark case, an aggregate so that a kShapes row can leave xorMode out.
struct Shape {
  const char* name;
  int slot;
  // Two corner or end points as x, y, x, y, with both ends included: 0 to 1279 is 1280 pixels. A
  // negative coordinate needs the cast, since braces reject a narrowing constant; -500 becomes
  // 65036.
  std::array<uint16_t, 4> args;
  // A partly covered byte counts whole: columns 3 to 1276 touch bytes 0 to 159 of a row, so 400
  // rows make 64000.
  double frameBufferBytes;  // bytes the call writes (0: not a byte figure)
  bool xorMode = false;
};

// Slot numbers as Host::call takes them; they must agree with the host's numbering.
constexpr int DRAW_LINE = 28, DASHED_LINE = 23, CLEAR_RECT = 43, FILL_RECT = 44, INVERT_RECT = 45;

const Shape kShapes[] = {
    {"DrawLine/horizontal_1280", DRAW_LINE, {0, 200, 1279, 200}, 160},
    {"DrawLine/vertical_400", DRAW_LINE, {640, 0, 640, 399}, 0},
    {"DrawLine/diagonal_400", DRAW_LINE, {0, 0, 399, 399}, 0},
    {"DrawLine/general_1280x400", DRAW_LINE, {0, 0, 1279, 399}, 0},
    {"DrawLine/general_short", DRAW_LINE, {100, 100, 140, 113}, 0},
    {"DrawLine/sloped_10px", DRAW_LINE, {100, 100, 109, 103}, 0},
    {"DrawLine/steep_10px", DRAW_LINE, {100, 100, 103, 109}, 0},
    {"DrawLine/horizontal_10px", DRAW_LINE, {100, 100, 109, 100}, 0},
    {"DrawLine/clipped_both_ends", DRAW_LINE, {static_cast<uint16_t>(-500), static_cast<uint16_t>(-100), 1800, 600}, 0},
    {"DrawLine/clipped_horizontal", DRAW_LINE, {static_cast<uint16_t>(-100), 50, 1500, 50}, 0},
    {"DashedLine/general_1280x400", DASHED_LINE, {0, 0, 1279, 399}, 0},
    {"FillRect/full_screen", FILL_RECT, {0, 0, 1279, 399}, 64000},
    {"FillRect/full_screen_xor", FILL_RECT, {0, 0, 1279, 399}, 64000, true},
    {"DrawLine/general_1280x400_xor", DRAW_LINE, {0, 0, 1279, 399}, 0, true},
    {"FillRect/unaligned_1274x400", FILL_RECT, {3, 0, 1276, 399}, 64000},
    {"FillRect/unaligned_45x30", FILL_RECT, {101, 100, 145, 129}, 1350},
    {"ClearRect/unaligned_45x30", CLEAR_RECT, {101, 100, 145, 129}, 1350},
    {"ClearRect/full_screen", CLEAR_RECT, {0, 0, 1279, 399}, 64000},
    {"InvertRect/full_screen", INVERT_RECT, {0, 0, 1279, 399}, 64000},
};

// The screen is opened once, outside the timed loop, and not cleared between calls, so each later
// call draws over the result of the one before.
void nativeCall(benchmark::State& state, const Shape& shape) {
  std::unique_ptr<Host> h = wy700::bench::openScreen("native", 4, shape.xorMode);
  for (auto _ : state) h->call(shape.slot, std::span<const uint16_t>(shape.args));
  // Set after the loop, when the iteration count is final. Zero leaves the throughput figure out.
  if (shape.frameBufferBytes > 0)
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * shape.frameBufferBytes));
}

// Instructions the image executes for one call (host stub and driver).
void imageInstructions(benchmark::State& state, const Shape& shape) {
  std::unique_ptr<Host> h;
  // When opening throws, h stays null, so the return must come before any use of it.
  if (!wy700::bench::openOrSkip(state, h, [&] { return wy700::bench::openScreen("image", 4, shape.xorMode); })) return;
  const uint64_t count = wy700::bench::countPerCall(state, *h, shape.slot, shape.args);
  // The test also prevents a division by zero. A count of 128000 over 64000 bytes would report 2.
  if (shape.frameBufferBytes > 0) state.counters["per_fb_byte"] = static_cast<double>(count) / shape.frameBufferBytes;
}

// The initialiser registers the cases as a side effect during static initialisation; the value
// itself is not read.
const bool registered = wy700::bench::registerOnBothHosts(kShapes, nativeCall, imageInstructions);

}  // namespace

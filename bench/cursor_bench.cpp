// The cursor and the screen buffers: native time and image instructions
// per call. A cursor move (erase the old cursor, draw the new one) is the
// call a host makes most while the user works.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_calls.h"
#include "host/host.h"

namespace {

using wy700::host::FarPtr;
using wy700::host::Host;

struct Call {
  int slot;
  std::vector<uint16_t> args;
};

constexpr int UPDATE_CURSOR = 13, SET_CURSOR_STYLE = 14, SAVE_REGION = 49, RESTORE_REGION = 50, COPY_ROWS = 51;

struct Case {
  const char* name;
  // Calls made once after the display is open, then the calls of one
  // step; `calls` of them make one operation as reported (a move, or a
  // save and its restore).
  std::vector<Call> setUp;
  std::function<std::vector<Call>(Host&)> step;
  int callsPerOperation;
};

std::vector<Call> moves(uint16_t x, uint16_t y) {
  return {{UPDATE_CURSOR, {1, x, y}}, {UPDATE_CURSOR, {1, static_cast<uint16_t>(x + 2), static_cast<uint16_t>(y + 2)}}};
}

const Case kCases[] = {
    {"UpdateCursor/arrow_move", {{SET_CURSOR_STYLE, {0, 10}}}, [](Host&) { return moves(613, 200); }, 1},
    {"UpdateCursor/arrow_move_aligned",
     {{SET_CURSOR_STYLE, {0, 10}}},
     [](Host&) {
       return std::vector<Call>{{UPDATE_CURSOR, {1, 600, 200}}, {UPDATE_CURSOR, {1, 608, 202}}};
     },
     1},
    {"UpdateCursor/crosshair_20_move", {{SET_CURSOR_STYLE, {1, 20}}}, [](Host&) { return moves(640, 200); }, 1},
    {"UpdateCursor/crosshair_full_screen_move",
     {{SET_CURSOR_STYLE, {1, 1280}}},
     [](Host&) { return moves(640, 200); },
     1},
    {"SaveRegion+RestoreRegion/200x100",
     {},
     [](Host&) {
       return std::vector<Call>{{SAVE_REGION, {100, 100, 299, 199}}, {RESTORE_REGION, {}}};
     },
     2},
    {"CopyRows/50",
     {},
     [](Host& h) {
       const FarPtr d = h.cell(6);
       return std::vector<Call>{{COPY_ROWS, {100, 50, d.segment, d.offset}}};
     },
     1},
};

std::unique_ptr<Host> openHost(const char* kind, const Case& c) {
  std::unique_ptr<Host> h = wy700::bench::openScreen(kind, 1);
  h->call("FillRect", {0, 0, 639, 399});  // something under the cursor
  for (const Call& call : c.setUp) h->call(call.slot, call.args);
  return h;
}

// Time per operation: every step's calls, a step holding
// calls.size() / callsPerOperation operations.
void nativeCall(benchmark::State& state, const Case& c) {
  std::unique_ptr<Host> h = openHost("native", c);
  const std::vector<Call> step = c.step(*h);
  for (auto _ : state)
    for (const Call& call : step) h->call(call.slot, call.args);
  const double operations = static_cast<double>(step.size()) / c.callsPerOperation;
  state.counters["per_operation"] =
      benchmark::Counter(operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Instructions of one operation in the image: its calls counted after a
// first step has put the cursor on the screen.
void imageInstructions(benchmark::State& state, const Case& c) {
  std::unique_ptr<Host> h;
  if (!wy700::bench::openOrSkip(state, h, [&] { return openHost("image", c); })) return;
  const std::vector<Call> step = c.step(*h);
  for (const Call& call : step) h->call(call.slot, call.args);
  h->countInstructions(true);
  uint64_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const Call& call : step) {
      h->call(call.slot, call.args);
      total += h->lastInstructionCount();
    }
  }
  state.counters["instructions"] =
      static_cast<double>(total) * c.callsPerOperation / static_cast<double>(step.size());
}

const bool registered = wy700::bench::registerOnBothHosts(kCases, nativeCall, imageInstructions);

}  // namespace

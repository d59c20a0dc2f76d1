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
  int zoom = 0;              // 1 or more: this zoom, and the window the whole coordinate range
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
    // The costliest arcs known: the window -32768..32767 in both axes, so
    // that at zoom z the screen shows logical rows -32768 .. -32768 + 400z,
    // and a half ring of radius 32767 over all of them (at zoom 164 it
    // spans all 400 device rows, at zoom 2 it crosses them); at zoom 1 the
    // same window shows a corner of a ring.
    // The costliest found: a thin half ring over all 400 device rows at
    // zoom 4, both circles sampled on every device row.
    {"DrawArc/worst_zoom4_half_r798_w3", DRAW_ARC, {-32758, -31968, -32758, -32768, -32758, 32767, 798, 3}, false, 4},
    {"DrawArc/worst_zoom164_half_r32767", DRAW_ARC, {-16368, 32, -16368, -32768, -16368, 32767, 32767, 32767}, false, 164},
    {"DrawArc/worst_zoom82_half_r32767", DRAW_ARC, {-24568, -16368, -24568, -32768, -24568, 32767, 32767, 32767}, false, 82},
    {"DrawArc/worst_zoom2_half_r1_w32767", DRAW_ARC, {-32568, -32368, -32568, -32768, -32568, 32767, 1, 32767}, false, 2},
    {"DrawArc/worst_zoom1_half_r32767", DRAW_ARC, {-32668, -32568, -32668, -32768, -32668, 32767, 32767, 32767}, false, 1},
};

// The screen opened for a call, with the zoom and window it asks for.
std::unique_ptr<Host> openFor(const char* kind, const ShapeCall& call) {
  std::unique_ptr<Host> h = wy700::bench::openScreen(kind, call.zoom == 0 ? 4 : 51, call.xorMode);
  if (call.zoom != 0) {
    h->call("SetClipWindow", {0x8000, 0x8000, 0x7FFF, 0x7FFF});
    h->call("SetZoom", {static_cast<uint16_t>(call.zoom)});
  }
  return h;
}

void nativeCall(benchmark::State& state, const ShapeCall& call) {
  std::unique_ptr<Host> h = openFor("native", call);
  const std::vector<uint16_t> args = wy700::bench::words(call.args);
  for (auto _ : state) h->call(call.slot, std::span<const uint16_t>(args));
}

void imageInstructions(benchmark::State& state, const ShapeCall& call) {
  std::unique_ptr<Host> h;
  if (!wy700::bench::openOrSkip(state, h, [&] { return openFor("image", call); })) return;
  wy700::bench::countPerCall(state, *h, call.slot, wy700::bench::words(call.args));
}

const bool registered = wy700::bench::registerOnBothHosts(kCalls, nativeCall, imageInstructions);

}  // namespace

// The native rectangle writers against memset of the same 64,000 bytes of
// the simulated frame buffer: how close the fills come to memory speed.
#include <cstring>

#include "bench/peer.h"

namespace {

using namespace wy700::bench;

constexpr int CLEAR_RECT = 43, FILL_RECT = 44, INVERT_RECT = 45;

struct Case {
  const char* name;
  int slot;
  std::array<uint16_t, 4> rect;
};

const Case kCases[] = {
    {"FillRect/full_screen", FILL_RECT, {0, 0, 1279, 399}},
    {"ClearRect/full_screen", CLEAR_RECT, {0, 0, 1279, 399}},
    {"InvertRect/full_screen", INVERT_RECT, {0, 0, 1279, 399}},
    {"FillRect/unaligned_1274x400", FILL_RECT, {3, 0, 1276, 399}},
};

void vsMemset(benchmark::State& state, const Case& c) {
  auto h = openScreen("native", 4);
  uint8_t* fb = h->machine().memory.data() + pc::linear(pc::kFrameBufferSegment, 0);
  comparePeer(state, slotCall(*h, c.slot, c.rect), [fb] {
    std::memset(fb, 0xFF, 64000);
    benchmark::DoNotOptimize(fb);
  });
}

const bool registered = [] {
  for (const Case& c : kCases)
    benchmark::RegisterBenchmark((std::string("peer/memset/") + c.name).c_str(), vsMemset, c);
  return true;
}();

}  // namespace

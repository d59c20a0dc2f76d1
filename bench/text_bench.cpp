// Bitmap and stroke text: time per call on the native build, and
// instructions per call in the DOS image (run on the emulated CPU). The
// string is the classic 43-character pangram; the worst cases are full
// 255-character strings.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_calls.h"
#include "host/host.h"

namespace {

using wy700::host::FarPtr;
using wy700::host::Host;

constexpr int kBitmapText = 37;
constexpr int kStrokeText = 39;
const std::string kPangram = "The quick brown fox jumps over the lazy dog";

struct Text {
  const char* name;
  std::string text;
  int x, y;
  int size;  // 0: bitmap text
};

const Text kTexts[] = {
    {"BitmapText/43_characters_aligned", kPangram, 8, 52, 0},
    {"BitmapText/43_characters_shifted", kPangram, 11, 72, 0},
    {"StrokeText/43_characters_size_2", kPangram, 8, 160, 2},
    // 255 characters with overbars, across the whole screen and past it.
    {"BitmapText/255_characters_overbars", std::string(255, '\xC1'), 3, 200, 0},
    // Steps of an odd number of units at size 32767 cross half the plane:
    // every character's strokes are long lines through the window.
    {"StrokeText/worst_255_W_size_32767", std::string(255, 'W'), 600, 200, 32767},
    // At 32765 the strokes of the W are lines across the whole window two
    // rows high, 7,700 instructions each walked pixel by pixel; and the
    // costliest known now: the 8's diagonals and columns at 21845.
    {"StrokeText/worst_255_W_size_32765", std::string(255, 'W'), 600, 200, 32765},
    {"StrokeText/worst_255_8_size_21845", std::string(255, '8'), 600, 200, 21845},
};

struct Setup {
  std::unique_ptr<Host> host;
  std::vector<uint16_t> args;
  int slot = 0;
};

Setup openHost(const char* kind, const Text& t) {
  Setup s;
  s.host = wy700::bench::openScreen(kind, 4, true);  // XOR: every call draws the same work
  Host& h = *s.host;
  const FarPtr p = h.countedString(t.text);
  s.slot = t.size == 0 ? kBitmapText : kStrokeText;
  s.args = {p.segment, p.offset, static_cast<uint16_t>(t.x), static_cast<uint16_t>(t.y)};
  if (t.size != 0) s.args.push_back(static_cast<uint16_t>(t.size));
  return s;
}

void nativeCall(benchmark::State& state, const Text& t) {
  Setup s = openHost("native", t);
  for (auto _ : state) s.host->call(s.slot, std::span<const uint16_t>(s.args));
}

void imageInstructions(benchmark::State& state, const Text& t) {
  Setup s;
  if (!wy700::bench::openOrSkip(state, s, [&] { return openHost("image", t); })) return;
  const uint64_t count = wy700::bench::countPerCall(state, *s.host, s.slot, s.args);
  state.counters["per_character"] = static_cast<double>(count) / static_cast<double>(t.text.size());
}

const bool registered = wy700::bench::registerOnBothHosts(kTexts, nativeCall, imageInstructions);

}  // namespace

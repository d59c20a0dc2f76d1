// The native driver against cairo's 1-bit image surface (1280 x 400 A1,
// antialiasing off) drawing the same figures: a full-screen fill, a
// 1000-pixel general line, a filled circle of radius 50, a 9-pixel-wide
// round-capped line 300 pixels long and a quarter ring of radius 100, 10
// pixels thick. Built when pkg-config finds cairo.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>

#include "bench/peer.h"

namespace {

using namespace wy700::bench;

constexpr int DRAW_ARC = 17, DRAW_OVAL = 21, DRAW_LINE = 28, DRAW_TRACE = 41, FILL_RECT = 44;

// A 1280 x 400 A1 surface with antialiasing off and an opaque source.
class A1Canvas {
 public:
  A1Canvas()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_A1, 1280, 400)), cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
  }
  ~A1Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  A1Canvas(const A1Canvas&) = delete;
  A1Canvas& operator=(const A1Canvas&) = delete;
  cairo_t* cr() { return cr_; }
  void flush() { cairo_surface_flush(surface_); }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Pixel centres lie at half coordinates in cairo.
constexpr double centre(int v) { return v + 0.5; }

struct Figure {
  const char* name;
  int slot;               // the driver's call
  std::array<uint16_t, 8> args;
  int words;
  void (*draw)(cairo_t*);  // the same figure in cairo
};

const Figure kFigures[] = {
    {"FillRect/full_screen", FILL_RECT, {0, 0, 1279, 399}, 4,
     [](cairo_t* cr) {
       cairo_rectangle(cr, 0, 0, 1280, 400);
       cairo_fill(cr);
     }},
    // 1000 pixels, x-major.
    {"DrawLine/general_1000", DRAW_LINE, {100, 50, 1099, 350}, 4,
     [](cairo_t* cr) {
       cairo_set_line_width(cr, 1);
       cairo_move_to(cr, centre(100), centre(50));
       cairo_line_to(cr, centre(1099), centre(350));
       cairo_stroke(cr);
     }},
    {"DrawOval/filled_circle_r50", DRAW_OVAL, {640, 200, 50, 50, 1}, 5,
     [](cairo_t* cr) {
       cairo_arc(cr, centre(640), centre(200), 50, 0, 2 * std::numbers::pi);
       cairo_fill(cr);
     }},
    // 9 wide, round ends, 300 pixels between the end centres.
    {"DrawTrace/round_9_by_300", DRAW_TRACE, {100, 100, 380, 208, 9, 2}, 6,
     [](cairo_t* cr) {
       cairo_set_line_width(cr, 9);
       cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
       cairo_move_to(cr, centre(100), centre(100));
       cairo_line_to(cr, centre(380), centre(208));
       cairo_stroke(cr);
       cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
     }},
    // From due right to due down about (640, 200): radii 100 to 109, 110 rows.
    {"DrawArc/quarter_r100_w10", DRAW_ARC, {640, 200, 840, 200, 640, 400, 100, 10}, 8,
     [](cairo_t* cr) {
       cairo_arc(cr, centre(640), centre(200), 109.5, 0, std::numbers::pi / 2);
       cairo_arc_negative(cr, centre(640), centre(200), 99.5, std::numbers::pi / 2, 0);
       cairo_close_path(cr);
       cairo_fill(cr);
     }},
};

void vsCairo(benchmark::State& state, const Figure& f) {
  auto h = openScreen("native", 4);
  A1Canvas canvas;
  const std::span<const uint16_t> args(f.args.data(), static_cast<std::size_t>(f.words));
  auto driver = [&] { h->call(f.slot, args); };
  auto peer = [&] {
    f.draw(canvas.cr());
    canvas.flush();
  };
  // The shapes' driver side counts once their slots draw; until then only
  // cairo's figure is reported.
  driver();
  const auto fb = h->frameBuffer();
  if (std::all_of(fb.begin(), fb.end(), [](uint8_t b) { return b == 0; })) {
    comparePeer(state, [] {}, peer);
    state.counters.erase("driver_us");
    state.counters.erase("ratio");
    state.SetLabel("driver side not built yet");
    return;
  }
  comparePeer(state, driver, peer);
}

const bool registered = [] {
  for (const Figure& f : kFigures)
    benchmark::RegisterBenchmark((std::string("peer/cairo/") + f.name).c_str(), vsCairo, f);
  return true;
}();

}  // namespace

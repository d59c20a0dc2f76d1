// Opens the display, sets a few pixels and writes the screen as a PNG.
#include <cstdio>

#include "host/host.h"
#include "tools/png_writer.h"

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "demo.png";
  auto host = wy700::host::makeHost("native");
  host->handshake(0xA55A);
  const auto seg = host->cell(2);
  const auto status = host->cell(1);
  host->call("OpenDisplay", {seg.segment, seg.offset, 1, status.segment, status.offset});
  std::string error;
  if (!wy700::tools::writeScreenPng(out, host->frameBuffer(), error)) {
    std::fprintf(stderr, "demo: %s\n", error.c_str());
    return 2;
  }
  std::printf("demo: wrote %s\n", out.c_str());
  return 0;
}

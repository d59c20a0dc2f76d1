// wy700: runs call scripts on the driver (native build or DOS image) and
// shows what it did. See docs/wy700-tool.md.
#include <CLI/CLI.hpp>

#include "tools/wy700/commands.h"

int main(int argc, char** argv) {
  using namespace wy700::tool;
  CLI::App app{"wy700: run call scripts on the WY-700 display driver and look at the screen"};
  app.require_subcommand(1, 1);
  app.footer("Exit status: 0 success, 1 a failed expectation, 2 any error. See docs/wy700-tool.md.");

  RunArgs run;
  CLI::App* runCmd = app.add_subcommand(
      "run", "Run SCRIPT on a fresh simulated PC after the silent handshake (hostMagic 0xA55A)");
  runCmd->add_option("SCRIPT", run.script, "the call script to run")->required()->type_name("SCRIPT");
  runCmd->add_option("-o,--output", run.png, "write the 1280 x 400 screen as a 1-bit PNG")
      ->type_name("OUT.png");
  runCmd->add_option("--raw", run.raw, "write the 64,000 frame-buffer bytes as they are")
      ->type_name("OUT.bin");
  runCmd->add_option("--image", run.image,
                     "run the DOS image at PATH on the emulated CPU instead of the native build")
      ->type_name("PATH");
  runCmd->add_flag("--dosbox", run.dosbox,
                   "run the DOS image (the built one, or --image PATH) under DOSBox's own DOS");
  runCmd->add_flag("--trace", run.trace, "print one line per call with its result and reported values");
  runCmd->add_flag("--counts", run.counts,
                   "with --image: print the instructions each call executes on the emulated CPU, the total "
                   "and the deepest use of the driver's stack");
  runCmd->add_flag("--profile", run.profile,
                   "with --image: after the run, print the instructions executed per driver function (from the "
                   "image's symbols) with their share, and per call kind");
  runCmd->add_option("--symbols", run.symbols,
                     "the image's symbol file (default: the .SYM file beside the image)")
      ->type_name("PATH");

  InfoArgs info;
  CLI::App* infoCmd = app.add_subcommand(
      "info", "Show the handshake, banner, device description and the 52 slots with their arguments");
  infoCmd->add_option("--image", info.image, "ask the DOS image at PATH instead of the native build")
      ->type_name("PATH");
  infoCmd->add_flag("--sizes", info.sizes,
                    "with --image: also list the 15 largest functions of the image (bytes, share of the code)");
  infoCmd->add_option("--symbols", info.symbols,
                      "the image's symbol file (default: the .SYM file beside the image)")
      ->type_name("PATH");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);  // prints help or the complaint
    return status == 0 ? 0 : 2;
  }
  if (*runCmd) return runCommand(run);
  return infoCommand(info);
}

// wy700: runs call scripts on the driver (native build or DOS image) and
// shows what it did. See docs/wy700-tool.md.
#include <CLI/CLI.hpp>

#include <iostream>
#include <new>

#include "shell/banner.h"
#include "tools/wy700/commands.h"

// Declares every subcommand with its options, parses the command line into the argument structs
// and hands the chosen struct to its command. The command's return value becomes the exit status.
int main(int argc, char** argv) {
  using namespace wy700::tool;
  CLI::App app{"wy700: run call scripts on the WY-700 display driver and look at the screen"};
  // At least one and at most one subcommand, which is why the dispatch at the end can treat info
  // as the remaining case.
  app.require_subcommand(1, 1);
  // Has to come before the --version text, which is put together here at start-up, with the
  // default image path in it, and not when the flag is met.
  useInstalledFiles();
  app.set_version_flag("--version", std::string("wy700 ") + WY700_VERSION + "\ndriver: " + WY700_BANNER_TEXT +
                                        "\nDOS image: " + wy700::host::defaultImagePath());
  app.footer("Exit status: 0 success, 1 a failed expectation, 2 any error. See docs/wy700-tool.md.");

  // The options are bound to these fields by reference and filled in by app.parse, so each
  // argument struct must live as long as the parser uses it.
  RunArgs run;
  CLI::App* runCmd = app.add_subcommand(
      "run", "Run SCRIPT on a fresh simulated PC after the silent handshake (hostMagic 0xA55A)");
  runCmd->add_option("SCRIPT", run.script, "the call script to run")->required()->type_name("SCRIPT");
  runCmd->add_option("-o,--output", run.png, "write the 1280 x 400 screen as a 1-bit PNG (or a PBM for a .pbm name)")
      ->type_name("OUT.png");
  // The range includes both ends; 0 or 9 is a parse error and nothing runs. At 8 the 1280 x 400
  // screen becomes a picture of 10240 x 3200.
  runCmd->add_option("--scale", run.scale,
                     "write every picture (-o, save, --diff) with each screen pixel as N x N pixels, 1 to 8")
      ->type_name("N")
      ->check(CLI::Range(1, 8));
  runCmd->add_option("--diff", run.diff,
                     "when an expect image fails, write where the screens differ as a picture (red only in the "
                     "expected, green only in the actual, white in both) and name it in the message")
      ->type_name("OUT.png");
  // One bit a pixel: 1280 x 400 / 8 is 64,000 bytes. --scale does not apply to them.
  runCmd->add_option("--raw", run.raw, "write the 64,000 frame-buffer bytes as they are")
      ->type_name("OUT.bin");
  runCmd->add_option("--image", run.image,
                     "run the DOS image at PATH on the emulated CPU instead of the native build")
      ->type_name("PATH");
  // May be combined with --image. runChecked looks at this flag first, so the image then runs
  // under DOSBox and not on the emulated CPU.
  runCmd->add_flag("--dosbox", run.dosbox,
                   "run the DOS image (the built one, or --image PATH) under DOSBox's own DOS");
  runCmd->add_flag("--trace", run.trace, "print one line per call with its result and reported values");
  // The parser accepts this flag alone; what it needs is tested in runChecked, which refuses it
  // without --image or together with --dosbox. The same goes for --profile.
  runCmd->add_flag("--counts", run.counts,
                   "with --image: print the instructions each call executes on the emulated CPU, the total "
                   "and the deepest use of the driver's stack");
  runCmd->add_flag("--profile", run.profile,
                   "with --image: after the run, print the instructions executed per driver function (from the "
                   "image's symbols) with their share, and per call kind");
  runCmd->add_option("--symbols", run.symbols,
                     "the image's symbol file (default: the .SYM file beside the image)")
      ->type_name("PATH");

  // The warnings go to standard error, so unlike --trace and --counts this flag can be used while
  // an output is written to standard output.
  runCmd->add_flag("--warn", run.warn,
                   "print a warning with the script line for each call that draws nothing without an error "
                   "(the window still the one point, bitmap text at zoom 2 or more, an arc across its centre's "
                   "vertical, a bitmap larger than its picture, a region restored after the work buffer was "
                   "overwritten); the run and its status are unchanged");

  // The image and symbols options of info fill fields of their own, apart from those of run with
  // the same names.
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

  HelpArgs help;
  CLI::App* helpCmd = app.add_subcommand(
      "help", "Tell what an operation's arguments mean, what it reports and draws, its edge rules and an example");
  // Not marked as required, so help without an operation still parses.
  helpCmd->add_option("OPERATION", help.operation, "the operation (without it: all of them, one line each)")
      ->type_name("OPERATION");
  helpCmd->add_flag("--markdown", help.markdown, "print the whole reference as docs/operations.md holds it");

  KitArgs kit;
  CLI::App* kitCmd = app.add_subcommand(
      "kit", "Write into DIR what a real machine with the board needs to run SCRIPT and log it back");
  kitCmd->add_option("SCRIPT", kit.script, "the call script")->required()->type_name("SCRIPT");
  kitCmd->add_option("DIR", kit.dir, "the directory to copy to the machine (made when missing)")
      ->required()
      ->type_name("DIR");
  kitCmd->add_option("--image", kit.image, "the DOS image to carry (default: the built one)")->type_name("PATH");
  // The spelling has to match exactly. kitCommand compares only with "board" and takes anything
  // else for DOSBox, so it relies on this check to keep out other words.
  kitCmd->add_option("--for", kit.target, "board (default) or dosbox, to try the kit under DOSBox first")
      ->check(CLI::IsMember({"board", "dosbox"}))
      ->type_name("board|dosbox");

  CheckArgs check;
  CLI::App* checkCmd = app.add_subcommand(
      "check", "Check the LOG.BIN a kit's program wrote against SCRIPT and the native build");
  // Positional arguments are filled in the order they are added: SCRIPT has to stay before LOG.
  checkCmd->add_option("SCRIPT", check.script, "the call script the kit was written from")
      ->required()
      ->type_name("SCRIPT");
  checkCmd->add_option("LOG", check.log, "the log brought back from the machine")->required()->type_name("LOG.BIN");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests also arrive as a ParseError, with status 0. The library's other
    // codes, such as 105 for a value that a check refuses, become 2, because 1 is kept for a
    // failed expectation.
    const int status = app.exit(e);  // prints help or the complaint
    return status == 0 ? 0 : 2;
  }
  // Every failure is a message and status 2, never an abort.
  try {
    // A subcommand converts to true when it was the one on the command line, so one command at
    // most runs.
    if (*runCmd) return runCommand(run);
    if (*helpCmd) return helpCommand(help);
    if (*kitCmd) return kitCommand(kit);
    if (*checkCmd) return checkCommand(check);
    return infoCommand(info);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, from which bad_alloc derives; in the other order this
    // handler would not be reached.
    std::cerr << "wy700: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "wy700: " << e.what() << "\n";
  }
  // Reached only from the two handlers above, since each path through the try block returns.
  return 2;
}

// The commands of the wy700 tool. Each returns the exit status:
// 0 success, 1 a failed expectation (run only), 2 any error.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"
#include "tools/script/runner.h"

namespace wy700::tool {

struct RunArgs {
  std::string script;
  std::string png;    // -o; empty: not written
  std::string raw;    // --raw; empty: not written
  std::string image;  // --image; empty: the native build (with --dosbox: the built image)
  bool trace = false;
  bool dosbox = false;  // --dosbox: the DOS image under DOSBox
  bool counts = false;  // --counts (with --image)
  bool warn = false;    // --warn: calls that draw nothing, on standard error
  int scale = 1;        // --scale: each screen pixel as N x N in -o, save and --diff pictures
  std::string diff;     // --diff: where a failing expect image's difference picture goes
  bool profile = false;  // --profile (with --image)
  std::string symbols;   // --symbols; empty: the symbol file beside the image
};

struct InfoArgs {
  std::string image;
  bool sizes = false;   // --sizes (with --image)
  std::string symbols;  // --symbols
};

struct HelpArgs {
  std::string operation;  // empty: the list of operations
  bool markdown = false;  // the whole reference as docs/operations.md
};

struct KitArgs {
  std::string script;
  std::string dir;
  std::string image;             // --image; empty: the built one
  std::string target = "board";  // --for: board or dosbox
};

struct CheckArgs {
  std::string script;
  std::string log;
};

int runCommand(const RunArgs& args);
int infoCommand(const InfoArgs& args);
int helpCommand(const HelpArgs& args);
int kitCommand(const KitArgs& args);
int checkCommand(const CheckArgs& args);

// Points WY700_IMAGE and WY700_DOS_HOST at PREFIX/share/wy700/ when the
// tool runs from PREFIX/bin with its installed files and they are unset.
void useInstalledFiles();

// A fresh host of the kind the options ask for, or null after printing
// "wy700: ..." to stderr.
std::unique_ptr<host::Host> openHost(const std::string& image);

// Runs `script` under DOSBox; returns the host holding what DOSBox left
// (frame buffer, console), or null after printing "wy700: ..." to stderr.
std::unique_ptr<host::Host> runOnDosbox(const script::Script& script, const RunArgs& args,
                                        const script::RunOptions& options, script::RunOutcome& outcome);

}  // namespace wy700::tool

// wy700 run: parse the whole script, run it, check its expectations and
// write the screen. Output files appear whole or not at all.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <iostream>

#include "host/image_host.h"
#include "tools/output_files.h"
#include "tools/picture_encoding.h"
#include "tools/png_writer.h"
#include "tools/script/runner.h"
#include "tools/wy700/commands.h"
#include "tools/wy700/image_report.h"
#include "tools/wy700/pictures.h"
#include "tools/wy700/progress.h"

namespace wy700::tool {

namespace {

namespace fs = std::filesystem;

// Declares -o and --raw; refused before anything runs when they cannot be
// written as asked.
bool declareOutputs(const RunArgs& args, tools::OutputFiles& outputs, std::optional<std::size_t>& png,
                    std::optional<std::size_t>& raw) {
  std::string error;
  // An index is set only when its option was given and accepted; writeOutputs goes by that and
  // skips the others.
  if (!args.raw.empty() && !(raw = outputs.add("--raw", args.raw, error))) {
    std::cerr << "wy700: " << error << "\n";
    return false;
  }
  if (!args.png.empty() && !(png = outputs.add("-o", args.png, error))) {
    std::cerr << "wy700: " << error << "\n";
    return false;
  }
  // The lines of the trace or the counts would end up in the middle of the picture's bytes.
  if (outputs.writesStandardOutput() && (args.trace || args.counts)) {
    std::cerr << "wy700: " << (args.trace ? "--trace" : "--counts")
              << " prints to standard output, which an output also names\n";
    return false;
  }
  return true;
}

// Both outputs or neither (tools/output_files.h).
bool writeOutputs(const RunArgs& args, tools::OutputFiles& outputs, std::optional<std::size_t> png,
                  std::optional<std::size_t> raw, std::span<const uint8_t> fb) {
  std::string error;
  // Takes the first kScreenBytes of the frame buffer, which must hold at least that many.
  if (raw) outputs.setBytes(*raw, std::string(fb.begin(), fb.begin() + tools::kScreenBytes));
  if (png) outputs.setBytes(*png, tools::encodeScreen(fb, tools::pictureFormatFor(args.png), args.scale));
  // Text already printed has to leave the stream's buffer before commit, as one of the outputs may
  // be standard output.
  std::cout.flush();
  if (!outputs.commit(error)) {
    std::cerr << "wy700: " << error << "\n";
    return false;
  }
  return true;
}

}  // namespace

// An empty path means the native build. On failure the reason is printed here and null returned,
// so infoCommand and runChecked just return 2.
std::unique_ptr<host::Host> openHost(const std::string& image) {
  if (!image.empty()) {
    std::error_code ec;
    if (!fs::is_regular_file(image, ec)) {
      std::cerr << "wy700: no DOS image at " << image << "\n";
      return nullptr;
    }
  }
  try {
    return image.empty() ? host::makeHost("native") : host::makeHost("image", image);
  } catch (const std::exception& e) {
    if (image.empty())
      std::cerr << "wy700: cannot start the native build: " << e.what() << "\n";
    else
      std::cerr << "wy700: cannot load the DOS image " << image << ": " << e.what() << "\n";
    return nullptr;
  }
}

namespace {

// Goes from the cheap refusals to the run: outputs, script, pictures and flags are checked before
// a host is started. Problems with any of them give status 2.
int runChecked(const RunArgs& args) {
  tools::OutputFiles outputs;
  std::optional<std::size_t> png, raw;
  if (!declareOutputs(args, outputs, png, raw)) return 2;
  const script::ParseOutcome parsed = script::parseScriptFile(args.script);
  if (!parsed.ok()) {
    for (const script::ScriptError& e : parsed.errors) std::cerr << e.text() << "\n";
    if (parsed.unlisted > 0) std::cerr << parsed.script.name << ": and " << parsed.unlisted << " more\n";
    return 2;
  }
  // Lives until the function ends because the hooks set in the options below call back into it
  // during the run.
  PictureOutputs pictures(outputs);
  if (!pictures.declare(parsed.script, args)) return 2;
  // The script's input files and the image are compared with the declared outputs, so that an
  // output naming one of them is refused before it can be replaced.
  std::vector<tools::NamedInput> inputs = parsed.script.inputs;
  if (!args.image.empty()) inputs.push_back({"the DOS image " + args.image, tools::fileIdOf(args.image)});
  if (std::string error; !outputs.refuseInputs(inputs, error)) {
    std::cerr << "wy700: " << error << "\n";
    return 2;
  }
  if (args.counts && args.dosbox) {
    std::cerr << "wy700: --counts counts on the emulated CPU (--image), not under --dosbox\n";
    return 2;
  }
  if (args.counts && args.image.empty()) {
    std::cerr << "wy700: --counts needs --image: only the DOS image's instructions are counted\n";
    return 2;
  }
  if (args.profile && (args.dosbox || args.image.empty())) {
    std::cerr << "wy700: --profile needs --image (and no --dosbox): it profiles the DOS image on the emulated CPU\n";
    return 2;
  }
  // Missing symbols do not stop the run: printProfile then falls back to offsets. In infoCommand
  // the same lack ends the command, as function sizes cannot be listed without them.
  std::optional<host::SymbolFile> symbols;
  if (args.profile) symbols = imageSymbols(args.image, args.symbols, std::cerr);
  script::RunOptions options;
  pictures.hook(options, args);
  if (args.trace) options.trace = &std::cout;
  if (args.warn) options.warnings = &std::cerr;
  script::RunOutcome outcome;
  std::unique_ptr<host::Host> host;
  // This path performs the run itself and fills `outcome`, while the other one opens a host and
  // then runs the script on it. Both leave a host whose frame buffer is read at the end.
  if (args.dosbox) {
    host = runOnDosbox(parsed.script, args, options, outcome);
    if (!host) return 2;
  } else {
    host = openHost(args.image);
    if (!host) return 2;
    if (args.counts) {
      host->countInstructions(true);
      options.counts = &std::cout;
    }
    // The cast gives null for a host that is not an ImageHost. Profiling is turned on before
    // runScript, so it covers the script's calls.
    if (auto* image = dynamic_cast<host::ImageHost*>(host.get()); image != nullptr && args.profile) image->profile(true);
    // Declared before `progress` and so destroyed after it: the thread that reads the counter is
    // joined first. Leaving the block also wipes the progress line before the reports below are
    // printed.
    std::atomic<std::size_t> done{0};
    std::optional<Progress> progress;  // on the emulated CPU a long script takes a while
    // Lines of --trace, --counts or --warn show the run going on themselves,
    // and a rewritten line would break into them.
    if (!args.image.empty() && !args.trace && !args.counts && !args.warn) {
      options.progress = &done;
      progress.emplace(args.script, &done, parsed.script.statements.size());
    }
    outcome = script::runScript(parsed.script, *host, options);
  }
  // Printed before the outcome is looked at, so the stack use and the profile appear even for a
  // run that stopped on an error.
  if (const auto* image = dynamic_cast<const host::ImageHost*>(host.get()); args.counts && image != nullptr)
    std::cout << parsed.script.name << ": driver stack: deepest use " << image->maxDriverStackBytes() << " of "
              << image->driverStackBytes() << " bytes\n";
  if (const auto* image = dynamic_cast<const host::ImageHost*>(host.get()); args.profile && image != nullptr)
    printProfile(*image, symbols, args.script, std::cout);
  // Keeps the reports ahead of the messages on standard error when both go to one terminal.
  std::cout.flush();
  // An error returns ahead of writeOutputs, the only place that commits, so pictures saved earlier
  // in the run are not written either.
  if (outcome.error) {
    std::cerr << outcome.error->text() << "\n";
    return 2;
  }
  for (const std::string& f : outcome.failures) std::cerr << f << "\n";
  // The screen is written after failed expectations too: it shows what went wrong.
  if (!writeOutputs(args, outputs, png, raw, host->frameBuffer())) return 2;
  // Reached only when the outputs were written; a failure to write them gives 2 even if
  // expectations failed as well.
  return outcome.exitStatus();
}

}  // namespace

// Turns exceptions that leave runChecked into a message and status 2. By then its locals are gone,
// so a progress line has been wiped before the message is printed.
int runCommand(const RunArgs& args) {
  try {
    return runChecked(args);
  } catch (const std::bad_alloc&) {
    std::cerr << "wy700: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "wy700: " << e.what() << "\n";
  }
  return 2;
}

}  // namespace wy700::tool

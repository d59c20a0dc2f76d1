// wy700 run --dosbox: the script on the real image under DOSBox's own DOS.
#include <filesystem>
#include <iostream>
#include <optional>

#include "tools/script/dosbox_runner.h"
#include "tools/wy700/commands.h"
#include "tools/wy700/progress.h"

namespace wy700::tool {

// The outcome is assigned only on success; when null is returned it still holds what the caller
// put there.
std::unique_ptr<host::Host> runOnDosbox(const script::Script& script, const RunArgs& args,
                                        const script::RunOptions& options, script::RunOutcome& outcome) {
  if (!args.image.empty()) {
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing, which matters
    // because this test stands outside the try block.
    if (!std::filesystem::is_regular_file(args.image, ec)) {
      std::cerr << "wy700: no DOS image at " << args.image << "\n";
      return nullptr;
    }
  }
  try {
    dosbox::SessionOptions session = dosbox::defaultSessionOptions();
    if (!args.image.empty()) session.image = args.image;
    const script::Script* scripts[] = {&script};
    // Local to the try block, so if the run throws, the progress display is destroyed before the
    // handler prints its message.
    std::optional<Progress> progress;  // not beside the lines of --trace or --warn
    if (!args.trace && !args.warn) progress.emplace(args.script + " under DOSBox", nullptr, 0, session.timeoutSeconds);
    // The runner takes a list of scripts; with one script passed, its result is at index 0.
    std::vector<script::DosboxRun> runs = script::runScriptsOnDosbox(scripts, session, options);
    outcome = std::move(runs[0].outcome);
    return std::move(runs[0].host);
  } catch (const std::exception& e) {
    std::cerr << "wy700: " << e.what() << "\n";
    return nullptr;
  }
}

}  // namespace wy700::tool

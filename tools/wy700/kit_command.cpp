// wy700 kit and wy700 check: a script's kit for a real machine, and the
// check of the log brought back from it.
#include <filesystem>
#include <iostream>
#include <span>

#include "host/dosbox/session.h"
#include "tools/input_file.h"
#include "tools/script/kit.h"
#include "tools/wy700/commands.h"

namespace wy700::tool {

namespace {

namespace fs = std::filesystem;

// A log holds 64,000 bytes a call; more than this is not a kit's log.
constexpr std::size_t kLogLimit = std::size_t{512} << 20;

// Fills `parsed` in either case and returns true only for a script without errors. Otherwise it
// prints the listed errors and the count of those left out, and both commands return 2 without a
// further message.
bool parseOrReport(const std::string& path, script::ParseOutcome& parsed) {
  parsed = script::parseScriptFile(path);
  if (parsed.ok()) return true;
  for (const script::ScriptError& e : parsed.errors) std::cerr << e.text() << "\n";
  if (parsed.unlisted > 0) std::cerr << path << ": and " << parsed.unlisted << " more\n";
  return false;
}

}  // namespace

int kitCommand(const KitArgs& args) {
  script::ParseOutcome parsed;
  if (!parseOrReport(args.script, parsed)) return 2;
  // The defaults supply the host program in every case, but the image only when --image is not
  // given.
  const dosbox::SessionOptions defaults = dosbox::defaultSessionOptions();
  script::KitOptions options;
  options.image = args.image.empty() ? defaults.image : args.image;
  options.hostProgram = defaults.hostProgram;
  options.board = args.target == "board";
  std::error_code ec;
  // Checked before writeKit is called, so a missing image leaves the directory as it was. With the
  // error_code an unreadable path counts as missing instead of throwing.
  if (!fs::is_regular_file(options.image, ec)) {
    std::cerr << "wy700: no DOS image at " << options.image << "\n";
    return 2;
  }
  // A path that does not exist passes, since the directory may still have to be made; only
  // something else of that name is refused.
  if (fs::exists(args.dir, ec) && !fs::is_directory(args.dir, ec)) {
    std::cerr << "wy700: " << args.dir << " is not a directory\n";
    return 2;
  }
  try {
    const std::vector<std::string> files = script::writeKit(parsed.script, args.dir, options);
    std::cout << args.dir << ": kit of " << args.script << " for " << (options.board ? "the board" : "DOSBox") << ":";
    for (const std::string& f : files) std::cout << " " << f;
    std::cout << "\n";
  } catch (const std::exception& e) {
    std::cerr << "wy700: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

int checkCommand(const CheckArgs& args) {
  script::ParseOutcome parsed;
  if (!parseOrReport(args.script, parsed)) return 2;
  std::string error;
  // The limit is 536,870,912 bytes, room for the screens of 8,388 calls at 64,000 bytes each.
  const auto in = tools::readInput(args.log, {kLogLimit, false}, error);
  if (!in) {
    std::cerr << "wy700: cannot read the log " << args.log << ": " << error << "\n";
    return 2;
  }
  // The span refers to the bytes held by `in` and copies nothing, so `in` has to stay alive and
  // unchanged until the check is done.
  const std::span log(reinterpret_cast<const uint8_t*>(in->bytes.data()), in->bytes.size());
  try {
    // Failures, the error and the notes go to standard error, the verdict alone to standard
    // output; the exit status comes from the check itself.
    const script::KitCheck check = script::checkKitLog(parsed.script, log);
    for (const std::string& f : check.outcome.failures) std::cerr << f << "\n";
    if (check.outcome.error) std::cerr << check.outcome.error->text() << "\n";
    for (const std::string& n : check.notes) std::cerr << n << "\n";
    std::cout << args.log << ": the program's own checks: " << check.verdict << "\n";
    return check.exitStatus();
  } catch (const std::exception& e) {
    std::cerr << "wy700: " << args.log << ": " << e.what() << "\n";
    return 2;
  }
}

}  // namespace wy700::tool

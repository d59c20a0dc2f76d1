// A kit for a real machine: a script's calls, the driver and the DOS host
// program in one directory to copy to a 386 with the board, and the check
// of the log brought back from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/script/runner.h"
#include "tools/script/script.h"

namespace wy700::script {

struct KitOptions {
  std::string image;        // WY700.DRV to carry
  std::string hostProgram;  // W7HOST.COM
  bool board = true;        // false: the same kit for a DOSBox run (VGA mode 13h, no pauses)
};

// The files a kit holds besides its screen files.
inline constexpr const char* kKitProgram = "W7HOST.COM";
inline constexpr const char* kKitDriver = "WY700.DRV";
inline constexpr const char* kKitCalls = "CALLS.BIN";
inline constexpr const char* kKitReadme = "README.TXT";
inline constexpr const char* kKitLog = "LOG.BIN";

// Writes the kit of `script` into `dir` (made when missing) and returns the
// names written. Throws std::runtime_error naming the file (or the script
// line) when the script cannot be carried or a file cannot be written.
std::vector<std::string> writeKit(const Script& script, const std::filesystem::path& dir, const KitOptions& options);

struct KitCheck {
  RunOutcome outcome;              // the script's expectations on the machine's records
  std::vector<std::string> notes;  // "SCRIPT:LINE: ..." the first screen that differs, where the log stops
  std::string verdict;             // the program's own checks: "N passed, M failed"
  bool complete = false;           // the log holds the program's orderly end
  int exitStatus() const;          // 2 incomplete or an error, 1 a failure or difference, else 0
};

// Checks the log a kit's program wrote against `script`: every expectation,
// as under DOSBox, and the screen after each call against the native
// build's (the first differing call is named). A log cut short is checked
// up to its last record.
KitCheck checkKitLog(const Script& script, std::span<const uint8_t> log);

}  // namespace wy700::script

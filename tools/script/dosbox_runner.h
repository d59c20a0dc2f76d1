// Runs call scripts on the real image under DOSBox. A script is compiled
// into a call list by running it once against a host that only records
// (so the data is placed exactly as on every other host), the list runs in
// DOSBox, and the script then runs again against DOSBox's records, which
// checks its expectations with the same messages as on any host.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/dosbox/call_list.h"
#include "host/dosbox/session.h"
#include "tools/script/runner.h"
#include "tools/script/script.h"

namespace wy700::script {

// What one DOSBox session carries: calls, the bytes they are handed, and
// screens read back after a call (an expectation on the screen, the
// outputs), so that its drive and its log stay small whatever the script.
constexpr std::size_t kMaxDosboxCalls = 100000;
constexpr std::size_t kMaxDosboxData = std::size_t{16} << 20;
constexpr std::size_t kMaxDosboxScreens = 256;

struct DosboxCompiled {
  dosbox::Job job;
  // Per call of the run (the handshake at the start is call 0): the index
  // of the screen logged right after it, or -1.
  std::vector<int> screenAfterCall;
};

// What the DOS host program checks itself (the kit): the expectations
// become check operations where they stand, and with `pauses` the pause
// statements hold the picture. Filled in by compileForDosbox: the screen
// files the checks compare against (8.3 names, 64,000 bytes each).
struct ProgramChecks {
  bool pauses = false;
  std::vector<std::pair<std::string, std::shared_ptr<const std::vector<uint8_t>>>> screenFiles;
};

// The call list of `script`. The frame buffer is logged after the last
// call and after each call that an expectation on the screen follows;
// after every call with `screenAfterEveryCall`. With `checks`, the
// program also checks the expectations. Throws std::runtime_error past
// kMaxDosboxCalls or kMaxDosboxData.
DosboxCompiled compileForDosbox(const Script& script, bool screenAfterEveryCall = false,
                                ProgramChecks* checks = nullptr);

struct DosboxRun {
  RunOutcome outcome;
  // DOSBox's results as a host: the frame buffer, console, BIOS mode and
  // data block as they were after the last call replayed.
  std::unique_ptr<host::Host> host;
};

// Runs `script` again against one job of a session; messages name the
// host `hostName`.
DosboxRun replayDosboxJob(const Script& script, const DosboxCompiled& compiled, const dosbox::SessionResult& session,
                          std::size_t job, const RunOptions& options = {},
                          const std::string& hostName = "DOSBox host");

// The whole way for a batch of scripts in one DOSBox session. Throws
// std::runtime_error when the session cannot run at all, or would read back
// more than kMaxDosboxScreens screens.
std::vector<DosboxRun> runScriptsOnDosbox(std::span<const Script* const> scripts,
                                          const dosbox::SessionOptions& session, const RunOptions& options = {});

}  // namespace wy700::script

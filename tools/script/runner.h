// Runs a parsed script against a host: the silent handshake, then every
// statement in order, checking expectations where they stand.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/script/script.h"

namespace wy700::script {

// Where a value an `expect NAME` statement checks lies in the host's data
// block, for a host program that checks it itself (the kit's).
struct ValueCell {
  int line = 0;  // of the expectation
  uint16_t offset = 0;
  bool byte = false;
};

struct RunOptions {
  std::ostream* trace = nullptr;  // one line per call with its result and reported values
  // One line per call with the instructions it executed (hosts that count
  // them: the image host after countInstructions(true)), and the total.
  std::ostream* counts = nullptr;
  // --warn: "SCRIPT:LINE: warning: ..." for each call that draws nothing
  // without an error (tools/script/warnings.h); the run is the same.
  std::ostream* warnings = nullptr;
  // Set to the number of statements performed so far, for a progress display.
  std::atomic<std::size_t>* progress = nullptr;
  // `save FILE`: given the screen at that point (without it `save` does nothing).
  std::function<void(const SaveScreen&, std::span<const uint8_t> frameBuffer)> save;
  // A failed `expect image`: given the screen, returns a note for the
  // failure's message (where a difference picture went), or "".
  std::function<std::string(const ExpectImage&, std::span<const uint8_t> frameBuffer)> imageMismatch;
  // When set, every `expect NAME` statement adds where its value lies.
  std::vector<ValueCell>* valueCells = nullptr;
};

struct RunOutcome {
  std::vector<std::string> failures;  // "SCRIPT:LINE: expected ..., got ..."
  std::optional<ScriptError> error;   // the run stopped at this statement
  // 0: every expectation held; 1: one failed; 2: the run stopped on an error.
  int exitStatus() const { return error ? 2 : failures.empty() ? 0 : 1; }
};

// `host` must be fresh (no handshake yet). A failed expectation does not
// stop the run; an error (a fault in the host or the driver) does.
RunOutcome runScript(const Script& script, host::Host& host, const RunOptions& options = {});

// Number styles shared by traces and messages.
std::string formatValue(uint16_t value, ValueStyle style);
std::string formatResult(ResultKind kind, uint16_t ax, uint16_t dx);

}  // namespace wy700::script

// The pictures a run writes besides -o and --raw: the screen at each
// `save` statement and, for the first failing `expect image`, the
// difference picture of --diff. Each is declared as an output before the
// run, encoded at the run's --scale when the runner hands over the screen,
// and written with the run's other outputs (tools/output_files.h).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "tools/output_files.h"
#include "tools/script/runner.h"
#include "tools/wy700/commands.h"

namespace wy700::tool {

class PictureOutputs {
 public:
  // The pictures of a run are held until it ends: at most this many bytes
  // of them, so that a script of many large saves stays within memory.
  static constexpr std::size_t kHeldBytes = std::size_t{64} << 20;

  explicit PictureOutputs(tools::OutputFiles& outputs) : outputs_(outputs) {}
  // Declares --diff and every `save` of the script; false after printing
  // "wy700: ..." when one cannot be written as asked.
  bool declare(const script::Script& script, const RunArgs& args);
  // Sets the runner's save and image-mismatch hooks.
  void hook(script::RunOptions& options, const RunArgs& args);

 private:
  tools::OutputFiles& outputs_;
  std::map<std::string, std::size_t> saves_;  // by resolved path
  std::optional<std::size_t> diff_;
  bool diffWritten_ = false;
  std::size_t held_ = 0;  // bytes of the pictures handed over so far
};

}  // namespace wy700::tool

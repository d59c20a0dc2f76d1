// The pictures a run writes besides -o and --raw: the screen at each
// `save` statement and, for the first failing `expect image`, the
// difference picture of --diff; each encoded at the run's --scale when the
// runner hands over the screen, and written with the run's other outputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/script/runner.h"
#include "tools/wy700/commands.h"

namespace wy700::tool {

struct PictureOutputs {
  std::vector<std::string> saves;  // every `save` path of the script, in order
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes: what the run produced
  bool diffWritten = false;
  // Sets the runner's save and image-mismatch hooks to fill `files`.
  void hook(script::RunOptions& options, const RunArgs& args);
};

// The script's `save` paths; false after printing "wy700: ..." when two
// outputs name one file.
bool declarePictures(const script::Script& script, const RunArgs& args, PictureOutputs& pictures);

}  // namespace wy700::tool

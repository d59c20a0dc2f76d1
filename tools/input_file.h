// Reading a file the run needs (the script, a picture, a bitmap) as a
// stream with a size limit: what a pipe, /dev/zero or a huge file holds
// never decides how much memory the tool takes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tools/file_identity.h"

namespace wy700::tools {

struct InputOptions {
  std::size_t limit = 0;       // more bytes than this is an error
  bool streams = false;        // a pipe, FIFO or device may be read ("-" is standard input)
};

struct InputFile {
  std::string bytes;
  FileId id;
};

// The whole of `path`, or nullopt with `error` set to the reason ("it is a
// directory", "it is not a regular file", "it holds more than N bytes", the
// system's reason). A FIFO that is refused is never opened for reading, so
// it cannot block.
std::optional<InputFile> readInput(const std::string& path, const InputOptions& options, std::string& error);

// "256 MB", "64 KB", "1000 bytes".
std::string sizeText(std::size_t bytes);

}  // namespace wy700::tools

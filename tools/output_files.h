// The files a run writes, all or none. Each is declared before anything
// runs (and refused then if it cannot be right); its bytes are handed over
// when the run has made them; commit() writes them:
// - a regular file, or a name that does not exist yet, is written to a
//   fresh temporary file (created exclusively, in the directory of the file
//   a symlink leads to, with the mode of the file it replaces) and renamed
//   over that file only when every output of the run is complete;
// - standard output ("-", or a path naming the file standard output is),
//   a device or a FIFO is written directly, after the temporary files are
//   complete and before any is renamed.
// Nothing the user had is removed when a run fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/file_identity.h"

namespace wy700::tools {

class OutputFiles {
 public:
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles();  // removes temporary files a failed commit left

  // Declares the output `path` of `option` ("-o", "--raw"); returns its
  // index, or nullopt with `error` set when the path is a directory, lies
  // in a directory that does not exist, or names the same file as an
  // earlier output.
  std::optional<std::size_t> add(const std::string& option, const std::string& path, std::string& error);
  // False with `error` set when an output that would be replaced names one
  // of the files the run reads.
  bool refuseInputs(const std::vector<NamedInput>& inputs, std::string& error) const;
  bool writesStandardOutput() const;
  const std::string& pathOf(std::size_t index) const { return outputs_[index].path; }

  void setBytes(std::size_t index, std::string bytes);
  // Writes every output whose bytes were set. On failure returns false with
  // `error` = "cannot write PATH: the system's reason".
  bool commit(std::string& error);

 private:
  enum class Kind { Replace, Direct, StandardOutput };
  struct Output {
    std::string option, path;  // as given
    Kind kind = Kind::Replace;
    std::string target;  // Replace: the file renamed over (symlinks followed)
    FileId id;
    std::string bytes;
    bool set = false;
    std::string temporary;  // Replace, during commit
  };
  bool writeTemporary(Output& out, std::string& error);
  bool writeDirect(Output& out, std::string& error);
  void removeTemporaries();

  std::vector<Output> outputs_;
};

}  // namespace wy700::tools

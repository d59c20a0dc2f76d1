// Which file a path names, so that two spellings of one file (a symlink,
// "./x", an absolute path) compare equal: by device and inode where the
// file exists, by absolute path where it does not yet.
#pragma once

#include <sys/types.h>

#include <string>

namespace wy700::tools {

struct FileId {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string absolute;  // symlinks resolved as far as they lead
};

// The path with every symlink followed, its directory made absolute and
// canonical. A path that does not exist yet keeps its last name.
std::string resolvedPath(const std::string& path);

// The identity of what `path` names (symlinks followed).
FileId fileIdOf(const std::string& path);
// The identity of an open file descriptor, named `path`.
FileId fileIdOf(int fd, const std::string& path);

bool sameFile(const FileId& a, const FileId& b);

// A file the run reads, as the messages name it.
struct NamedInput {
  std::string name;  // "the script good.w7", "the picture 'ref.png'"
  FileId id;
};

}  // namespace wy700::tools

/*
 * Turns a path or an open descriptor into a FileId and compares two of them. Both fileIdOf
 * overloads take the name from resolvedPath and the device and inode from the system; a failed
 * stat leaves exists false. sameFile then decides by inode or by name.
 */
#include "tools/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace wy700::tools {

namespace fs = std::filesystem;

std::string resolvedPath(const std::string& path) {
  fs::path p = path;
  // Follow the last name's links by hand: a dangling link still leads
  // somewhere (the file it would create), which canonical() cannot say.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own directory: /a/l pointing to ../b gives /a/../b,
    // tidied below.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  if (ec) return p.string();
  const fs::path canonical = fs::weakly_canonical(absolute, ec);
  return (ec ? absolute.lexically_normal() : canonical).string();
}

FileId fileIdOf(const std::string& path) {
  FileId id;
  id.absolute = resolvedPath(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

FileId fileIdOf(int fd, const std::string& path) {
  FileId id;
  id.absolute = path == "-" ? path : resolvedPath(path);
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool sameFile(const FileId& a, const FileId& b) {
  // Inode numbers are unique only within one device, so both must match.
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.absolute == b.absolute;
}

}  // namespace wy700::tools

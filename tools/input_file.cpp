/*
 * Reads a whole file or stream into memory under a byte limit. readInput opens the path or borrows
 * descriptor 0, checks type and size on that descriptor, then reads pieces up to the end and joins
 * them. A failure returns nullopt with the reason in error, and Fd closes what was opened on every
 * return.
 */
#include "tools/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace wy700::tools {

namespace {

struct Fd {
  int fd = -1;
  bool owned = true;
  ~Fd() {
    if (fd >= 0 && owned) ::close(fd);
  }
};

std::string systemReason() { return std::strerror(errno); }

}  // namespace

std::string sizeText(std::size_t bytes) {
  // A unit is used only when it divides evenly, so the text stays exact: 65536 gives "64 KB", but
  // 1536 gives "1536 bytes".
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::optional<InputFile> readInput(const std::string& path, const InputOptions& options, std::string& error) {
  Fd in;
  if (path == "-" && options.streams) {
    in.fd = 0;
    in.owned = false;
  } else {
    // Without O_NONBLOCK, opening a FIFO waits for a writer: look first.
    in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in.fd < 0) {
      error = systemReason();
      return std::nullopt;
    }
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) {
    error = systemReason();
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "it is a directory";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) && !options.streams) {
    error = "it is not a regular file (a FIFO, device or socket is refused)";
    return std::nullopt;
  }
  // Non-blocking mode was for the open alone; left on, a read from an idle pipe would fail with
  // EAGAIN instead of waiting.
  if (in.owned) {
    const int flags = ::fcntl(in.fd, F_GETFL);
    if (flags >= 0) ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > options.limit) {
    error = "it holds more than " + sizeText(options.limit);
    return std::nullopt;
  }

  InputFile out;
  out.id = fileIdOf(in.fd, path);
  // Read in pieces and join them once: a stream's size is unknown, and
  // growing one buffer by doubling would hold up to three times the text.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<std::string> pieces;
  std::size_t total = 0;
  for (;;) {
    std::string piece(kPiece, '\0');
    std::size_t filled = 0;
    // A pipe may return less than asked, so only a read of 0 means the end.
    while (filled < kPiece) {
      const ssize_t n = ::read(in.fd, piece.data() + filled, kPiece - filled);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = systemReason();
        return std::nullopt;
      }
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
    }
    total += filled;
    // Checked for each piece, since a stream has no size beforehand and a regular file can grow
    // after fstat.
    if (total > options.limit) {
      error = "it holds more than " + sizeText(options.limit);
      return std::nullopt;
    }
    piece.resize(filled);
    const bool end = filled < kPiece;
    if (filled > 0) pieces.push_back(std::move(piece));
    if (end) break;
  }
  if (pieces.size() == 1) {
    out.bytes = std::move(pieces[0]);
    out.bytes.shrink_to_fit();
    return out;
  }
  out.bytes.reserve(total);
  for (std::string& p : pieces) {
    out.bytes += p;
    // The swap frees the piece once it is copied; clear() would usually keep its capacity.
    std::string().swap(p);
  }
  return out;
}

}  // namespace wy700::tools

#include "tools/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace wy700::tools {

namespace {

namespace fs = std::filesystem;

std::string systemReason() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Closes `fd` after a write that went `ok`; false with the reason of the
// first failure, the write's or the close's.
bool finishWrite(int fd, bool ok, const std::string& path, std::string& error) {
  const int reason = errno;
  const bool closed = ::close(fd) == 0;
  if (ok && closed) return true;
  errno = ok ? errno : reason;
  error = "cannot write " + path + ": " + systemReason();
  return false;
}

std::optional<FileId> standardOutputId() {
  struct stat st {};
  if (::fstat(1, &st) != 0) return std::nullopt;
  FileId id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.absolute = "-";
  return id;
}

// A write to a closed pipe is an error to report, not a signal that ends
// the tool with its temporary files in place.
struct NoSigpipe {
  struct sigaction old {};
  NoSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
  }
  ~NoSigpipe() { sigaction(SIGPIPE, &old, nullptr); }
};

// The temporary files of a commit under way, which a stop signal removes
// before the tool ends by it. Changed only while those signals are blocked.
std::vector<std::string> pendingTemporaries;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeAndStop(int sig) {
  for (const std::string& t : pendingTemporaries) ::unlink(t.c_str());
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// While a commit runs: a stop signal is held off while temporary files are
// made and renamed, and removes them if it comes while an output is written
// directly (which may wait on a FIFO's reader for good).
class StopGuard {
 public:
  StopGuard() {
    sigemptyset(&stops_);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaddset(&stops_, kStopSignals[i]);
      sigaction(kStopSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_DFL) continue;  // ignored, or someone else's handler
      struct sigaction remove {};
      remove.sa_handler = removeAndStop;
      sigemptyset(&remove.sa_mask);
      sigaction(kStopSignals[i], &remove, nullptr);
    }
    hold();
  }
  ~StopGuard() {
    hold();
    pendingTemporaries.clear();
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &old_[i], nullptr);
    release();
  }
  void hold() { sigprocmask(SIG_BLOCK, &stops_, nullptr); }
  void release() { sigprocmask(SIG_UNBLOCK, &stops_, nullptr); }

 private:
  sigset_t stops_{};
  struct sigaction old_[std::size(kStopSignals)] {};
};

}  // namespace

OutputFiles::~OutputFiles() { removeTemporaries(); }

std::optional<std::size_t> OutputFiles::add(const std::string& option, const std::string& path,
                                            std::string& error) {
  Output out;
  out.option = option;
  out.path = path;
  const std::optional<FileId> standardOutput = standardOutputId();
  if (path == "-") {
    out.kind = Kind::StandardOutput;
    out.id = standardOutput.value_or(FileId{false, 0, 0, "-"});
  } else {
    out.id = fileIdOf(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": it is a directory";
        return std::nullopt;
      }
      if (standardOutput && sameFile(out.id, *standardOutput)) out.kind = Kind::StandardOutput;
      else out.kind = S_ISREG(st.st_mode) ? Kind::Replace : Kind::Direct;
    } else {
      out.kind = Kind::Replace;
    }
    if (out.kind == Kind::Replace) {
      out.target = resolvedPath(path);
      std::error_code ec;
      const fs::path directory = fs::path(out.target).parent_path();
      if (!fs::is_directory(directory, ec)) {
        error = "cannot write " + path + ": " +
                (fs::exists(directory, ec) ? "Not a directory" : "No such file or directory");
        return std::nullopt;
      }
    }
  }
  for (const Output& other : outputs_) {
    const bool bothStandard = out.kind == Kind::StandardOutput && other.kind == Kind::StandardOutput;
    if (bothStandard || sameFile(out.id, other.id)) {
      error = other.option + " and " + option + " name the same file " + path;
      return std::nullopt;
    }
  }
  outputs_.push_back(std::move(out));
  return outputs_.size() - 1;
}

bool OutputFiles::refuseInputs(const std::vector<NamedInput>& inputs, std::string& error) const {
  for (const Output& out : outputs_) {
    if (out.kind != Kind::Replace) continue;
    for (const NamedInput& in : inputs) {
      if (!sameFile(out.id, in.id)) continue;
      error = out.option + " names " + in.name + ", which the run reads";
      return false;
    }
  }
  return true;
}

bool OutputFiles::writesStandardOutput() const {
  for (const Output& out : outputs_)
    if (out.kind == Kind::StandardOutput) return true;
  return false;
}

void OutputFiles::setBytes(std::size_t index, std::string bytes) {
  outputs_[index].bytes = std::move(bytes);
  outputs_[index].set = true;
}

bool OutputFiles::writeTemporary(Output& out, std::string& error) {
  const fs::path target = out.target;
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + out.path + ": " + systemReason();
    return false;
  }
  out.temporary = pattern;
  // The mode of the file replaced, or what a new file gets under the umask.
  struct stat st {};
  mode_t mode;
  if (::stat(out.target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only the owner's own group or root may keep them; the mode still holds.
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return finishWrite(fd, ::fchmod(fd, mode) == 0 && writeAll(fd, out.bytes), out.path, error);
}

bool OutputFiles::writeDirect(Output& out, std::string& error) {
  if (out.kind == Kind::StandardOutput) {
    if (!writeAll(1, out.bytes)) {
      error = "cannot write " + (out.path == "-" ? std::string("standard output") : out.path) + ": " + systemReason();
      return false;
    }
    return true;
  }
  const int fd = ::open(out.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + out.path + ": " + systemReason();
    return false;
  }
  return finishWrite(fd, writeAll(fd, out.bytes), out.path, error);
}

bool OutputFiles::commit(std::string& error) {
  NoSigpipe quiet;
  StopGuard stops;  // held from here
  for (Output& out : outputs_) {
    if (!out.set || out.kind != Kind::Replace) continue;
    const bool written = writeTemporary(out, error);
    if (!out.temporary.empty()) pendingTemporaries.push_back(out.temporary);
    if (!written) return removeTemporaries(), false;
  }
  stops.release();
  for (Output& out : outputs_)
    if (out.set && out.kind != Kind::Replace && !writeDirect(out, error)) return stops.hold(), removeTemporaries(), false;
  stops.hold();
  for (Output& out : outputs_) {
    if (out.temporary.empty()) continue;
    if (::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
      error = "cannot write " + out.path + ": " + systemReason();
      removeTemporaries();
      return false;
    }
    out.temporary.clear();
  }
  return true;
}

void OutputFiles::removeTemporaries() {
  for (Output& out : outputs_) {
    if (out.temporary.empty()) continue;
    ::unlink(out.temporary.c_str());
    out.temporary.clear();
  }
}

}  // namespace wy700::tools

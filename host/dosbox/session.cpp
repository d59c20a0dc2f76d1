#include "host/dosbox/session.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/host.h"
#include "host/image_host.h"

#ifndef WY700_DOS_HOST_PROGRAM
#define WY700_DOS_HOST_PROGRAM "W7HOST.COM"
#endif

namespace wy700::dosbox {

namespace {

namespace fs = std::filesystem;

constexpr int kGraceSeconds = 2;
constexpr int kMaxTimeoutSeconds = 3600;
constexpr const char* kTimeoutVariable = "WY700_DOSBOX_TIMEOUT";
// A session directory names its owner here, "PID STARTTIME", so that a
// later session can tell a dead run's directory from a living one's.
constexpr const char* kOwnerFile = "owner";
constexpr const char* kDirectoryPrefix = "wy700-dosbox-";

std::string fromEnvironment(const char* name, const std::string& otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? v : otherwise;
}

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::span<const uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const int reason = errno;
  const bool closed = fd >= 0 && ::close(fd) == 0;
  if (fd < 0 || done < bytes.size() || !closed)
    throw std::runtime_error("DOSBox host: cannot write " + path.string() + ": " +
                             std::strerror(done < bytes.size() ? reason : errno));
}

// The start time of process `pid` since boot (field 22 of /proc/PID/stat),
// or empty when there is no such process.
std::string startTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return "";
  std::size_t at = close + 2;
  for (int field = 3; field < 22 && at < stat.size(); ++field) at = stat.find(' ', at) + 1;
  if (at == 0 || at >= stat.size()) return "";
  return stat.substr(at, stat.find(' ', at) - at);
}

std::string ownerText(pid_t pid) { return std::to_string(pid) + " " + startTime(pid); }

// Removes the directories of sessions whose run died without removing its
// own (killed with SIGKILL): the owner it names is gone, or is another
// process with the same number. Only our own directories are looked at.
void removeStaleDirectories(const fs::path& temporary) {
  std::error_code ec;
  for (fs::directory_iterator it(temporary, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kDirectoryPrefix, 0) != 0) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    std::ifstream in(it->path() / kOwnerFile);
    long pid = 0;
    std::string started;
    if (!(in >> pid >> started) || pid <= 0) continue;  // kept on purpose (WY700_DOSBOX_KEEP), or not ours
    if (startTime(static_cast<pid_t>(pid)) == started) continue;  // still running
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

// Why the disk of `dir` cannot take the log, or empty.
std::string diskFull(const fs::path& dir) {
  struct statvfs vfs {};
  if (::statvfs(dir.c_str(), &vfs) != 0) return "";
  const unsigned long long available = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  if (available >= 64 * 1024 && vfs.f_favail > 0) return "";
  return "the disk of the temporary directory " + dir.parent_path().string() + " is full (" +
         std::to_string(available / 1024) + " KB free); DOSBox could not write its log";
}

uint16_t le16(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The bytes the MZ header says the file holds. DOSBox loads whole pages
// (pages x 512 less the header) whatever the last-page count says, so any
// byte after these would land past the driver's block, over the next
// memory control block.
void refuseTail(const std::string& path, std::span<const uint8_t> file) {
  const uint16_t lastPage = le16(file, 2), pages = le16(file, 4);
  const std::size_t described = (pages - 1u) * 512u + (lastPage == 0 ? 512u : lastPage);
  if (file.size() > described)
    throw std::runtime_error("WY700 image '" + path + "': " + std::to_string(file.size() - described) +
                             " bytes follow its load module; DOSBox loads whole 512-byte pages and would "
                             "write them over the memory after the driver's block");
}

// A program name as execvp would find it, or empty.
std::string findProgram(const std::string& name) {
  auto runnable = [](const fs::path& p) { return access(p.c_str(), X_OK) == 0 && !fs::is_directory(p); };
  if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (end > start && runnable(candidate)) return candidate.string();
    start = end + 1;
  }
  return "";
}

// DOSBox's configuration: `drive` mounted as C:, `command` typed there.
std::string configuration(const fs::path& drive, const std::string& command, const SessionOptions& options) {
  return "[sdl]\noutput=surface\nusescancodes=false\n"
         "[dosbox]\nmemsize=16\n"
         "[render]\nframeskip=10\n"
         "[cpu]\ncore=" + options.core + "\ncputype=" + options.cpuType + "\ncycles=max\n"
         "[mixer]\nnosound=true\n"
         "[sblaster]\nsbtype=none\n"
         "[gus]\ngus=false\n"
         "[speaker]\npcspeaker=false\ntandy=off\n"
         "[midi]\nmpu401=none\n"
         "[joystick]\njoysticktype=none\n"
         "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
         "[dos]\nems=false\n"
         "[autoexec]\nmount c \"" +
         drive.string() + "\"\nc:\n" + command + "\nexit\n";
}

// The signal that asked the tool to stop while DOSBox ran, or 0.
volatile std::sig_atomic_t stopSignal = 0;
void noteStop(int sig) { stopSignal = sig; }

// SIGINT, SIGTERM and SIGHUP are caught while DOSBox runs, so that the
// tool can end DOSBox and remove the session's directory before it stops.
// A signal ignored when the tool started stays ignored.
class StopSignals {
 public:
  StopSignals() {
    stopSignal = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler == SIG_IGN) continue;
      struct sigaction catchIt {};
      catchIt.sa_handler = noteStop;
      sigemptyset(&catchIt.sa_mask);
      sigaction(kSignals[i], &catchIt, nullptr);
    }
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[std::size(kSignals)] {};
};

struct DosboxEnd {
  int status = 0;
  bool timedOut = false;
};

void pause(long milliseconds) {
  timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  nanosleep(&t, nullptr);  // a signal cuts it short, which is what the loop wants
}

// Runs DOSBox in a process group of its own with a time limit; it dies
// with the tool even when the tool is killed outright (PR_SET_PDEATHSIG).
// On SIGINT, SIGTERM or SIGHUP the group is killed, `dir` removed and the
// tool ends by that signal.
DosboxEnd runDosbox(const std::string& dosbox, const fs::path& dir, int seconds) {
  const std::string home = (dir / "home").string();
  const std::string conf = (dir / "dosbox.conf").string();
  const std::string output = (dir / "dosbox.out").string();
  StopSignals signals;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("DOSBox host: cannot fork: ") + std::strerror(errno));
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);  // the tool died before the line above
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    // DOSBox writes its own configuration under HOME: keep it in the session.
    setenv("HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    const char* argv[] = {dosbox.c_str(), "-conf", conf.c_str(), "-noconsole", nullptr};
    execv(dosbox.c_str(), const_cast<char* const*>(argv));
    _exit(127);
  }
  setpgid(pid, pid);  // either side may win the race; both ask the same
  DosboxEnd end;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
  bool terminated = false;
  for (;;) {
    const pid_t done = waitpid(pid, &end.status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      kill(-pid, SIGKILL);
      throw std::runtime_error(std::string("DOSBox host: waitpid: ") + std::strerror(errno));
    }
    if (stopSignal != 0) {
      const int sig = stopSignal;
      kill(-pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      std::error_code ignored;
      fs::remove_all(dir, ignored);
      signal(sig, SIG_DFL);
      raise(sig);
      _exit(128 + sig);
    }
    if (!terminated && elapsed() >= std::chrono::seconds(seconds)) {
      // The polite signal first; DOSBox stuck in a call ignores it.
      end.timedOut = true;
      terminated = true;
      kill(-pid, SIGTERM);
    } else if (terminated && elapsed() >= std::chrono::seconds(seconds + kGraceSeconds)) {
      kill(-pid, SIGKILL);
    }
    pause(20);
  }
  kill(-pid, SIGKILL);  // anything DOSBox left behind in its group
  return end;
}

std::string lastLines(const fs::path& path) {
  const std::vector<uint8_t> bytes = readFile(path);
  std::string text(bytes.begin(), bytes.end());
  if (text.size() > 600) text = "..." + text.substr(text.size() - 600);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "" : "; DOSBox said: " + text;
}

std::string howItEnded(const DosboxEnd& end, int seconds) {
  if (end.timedOut)
    return "DOSBox did not finish within " + std::to_string(seconds) + " s (the limit " + kTimeoutVariable +
           " sets) and was " + (WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL ? "killed" : "stopped");
  const int status = end.status;
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 127 || code == 126) return "DOSBox could not be started (exit status " + std::to_string(code) + ")";
    return "DOSBox exited with status " + std::to_string(code);
  }
  if (WIFSIGNALED(status)) return "DOSBox was ended by signal " + std::to_string(WTERMSIG(status));
  return "DOSBox ended oddly";
}

// WY700_DOSBOX_TIMEOUT: whole seconds from 1 to 3600.
int timeoutFrom(const std::string& text) {
  const bool digits = !text.empty() && text.size() <= 4 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  const int value = digits ? std::stoi(text) : 0;
  if (value < 1 || value > kMaxTimeoutSeconds)
    throw std::runtime_error(std::string(kTimeoutVariable) + " is '" + text + "': it must be whole seconds from 1 to " +
                             std::to_string(kMaxTimeoutSeconds));
  return value;
}

// The loaded driver's far pointer at offset 3 must carry the load segment
// plus the segment the file holds, and point at what the file holds there:
// a relocation left unapplied draws exactly the same pictures.
std::string checkDescriptionPointer(const LoadRecord& load, std::span<const uint8_t> module) {
  const uint16_t offset = le16(module, 3), segment = le16(module, 5);
  const uint16_t want = static_cast<uint16_t>(load.driverSegment + segment);
  auto hex = [](uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v);
    return std::string(b);
  };
  if (load.descriptionSegment != want || load.descriptionOffset != offset)
    return "the device-description pointer at offset 3 reads " + hex(load.descriptionSegment) + ":" +
           hex(load.descriptionOffset) + " after loading at " + hex(load.driverSegment) + ", not " + hex(want) +
           ":" + hex(offset) + " (its relocation was not applied)";
  for (std::size_t i = 0; i < load.description.size() && offset + i < module.size(); ++i) {
    if (load.description[i] != module[offset + i])
      return "the device-description pointer at offset 3 does not lead to the device description";
    if (module[offset + i] == 0) break;
  }
  return "";
}

}  // namespace

SessionOptions defaultSessionOptions() {
  SessionOptions o;
  o.image = host::defaultImagePath();
  o.hostProgram = fromEnvironment("WY700_DOS_HOST", WY700_DOS_HOST_PROGRAM);
  o.dosbox = fromEnvironment("WY700_DOSBOX", "dosbox");
  if (const char* limit = std::getenv(kTimeoutVariable); limit != nullptr && *limit != 0) o.timeoutSeconds = timeoutFrom(limit);
  return o;
}

namespace {

// A session's own directory under the temporary directory: DOSBox's HOME,
// its configuration and output, the owner file that lets a later run
// remove it should this one die; removed at the end (WY700_DOSBOX_KEEP
// keeps it).
class SessionDirectory {
 public:
  SessionDirectory() {
    const fs::path temporary = fs::temp_directory_path();
    removeStaleDirectories(temporary);
    std::string pattern = (temporary / (std::string(kDirectoryPrefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error(std::string("DOSBox host: cannot make a temporary directory: ") + std::strerror(errno));
    dir_ = pattern;
    const std::string owner = ownerText(getpid());
    writeFile(dir_ / kOwnerFile, std::span(reinterpret_cast<const uint8_t*>(owner.data()), owner.size()));
    fs::create_directories(dir_ / "home");
  }
  ~SessionDirectory() {
    std::error_code ignored;
    // A directory kept on purpose names no owner, so no later run removes it.
    if (std::getenv("WY700_DOSBOX_KEEP") != nullptr) fs::remove(dir_ / kOwnerFile, ignored);
    else fs::remove_all(dir_, ignored);
  }
  SessionDirectory(const SessionDirectory&) = delete;
  SessionDirectory& operator=(const SessionDirectory&) = delete;
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

std::string requireDosbox(const SessionOptions& options) {
  const std::string dosbox = findProgram(options.dosbox);
  if (dosbox.empty())
    throw std::runtime_error("DOSBox host: cannot start DOSBox: no program '" + options.dosbox +
                             "' (install the Debian package dosbox; tools/install-deps.sh does)");
  return dosbox;
}

// Runs DOSBox once on `drive`, which holds the program, the image and the
// call list, and reads back what the program logged there.
SessionResult runOnDrive(const std::string& dosbox, const SessionDirectory& session, const fs::path& drive,
                         const std::string& command, const host::MzImage& image, const SessionOptions& options) {
  const fs::path& dir = session.path();
  const std::string conf = configuration(drive, command, options);
  writeFile(dir / "dosbox.conf", std::span(reinterpret_cast<const uint8_t*>(conf.data()), conf.size()));

  SessionResult result;
  result.driverParagraphs = image.loadParagraphs();
  const DosboxEnd status = runDosbox(dosbox, dir, options.timeoutSeconds);
  const std::string full = diskFull(drive);
  result.log = parseLog(readFile(drive / "LOG.BIN"));  // the file's bytes go once parsed
  if (result.log.jobs.empty())
    throw std::runtime_error("DOSBox host: DOSBox recorded nothing (" +
                             (full.empty() ? howItEnded(status, options.timeoutSeconds) : full) + ")" +
                             lastLines(dir / "dosbox.out"));
  for (std::size_t j = 0; j < result.log.jobs.size(); ++j) {
    JobLog& job = result.log.jobs[j];
    const std::vector<uint8_t> console = readFile(drive / consoleFileName(j));
    job.console.assign(console.begin(), console.end());
    std::string problem = loadFailure(job.load);
    if (problem.empty()) problem = checkDescriptionPointer(job.load, image.module);
    result.loadProblems.push_back(problem);
  }
  if (!result.log.quit)
    result.cutShort = result.log.fault != 0 ? faultText(result.log.fault)
                      : !full.empty()       ? full
                                            : howItEnded(status, options.timeoutSeconds) +
                                                  " before the DOS host program finished" +
                                                  lastLines(dir / "dosbox.out");
  return result;
}

}  // namespace

SessionResult runSession(std::span<const Job> jobs, const SessionOptions& options) {
  const host::MzImage image = host::readMzImage(options.image);
  const std::vector<uint8_t> imageFile = readFile(options.image);
  refuseTail(options.image, imageFile);
  const std::vector<uint8_t> program = readFile(options.hostProgram);
  if (program.empty())
    throw std::runtime_error("DOSBox host: no DOS host program at " + options.hostProgram + " (it is built with nasm)");
  const std::string dosbox = requireDosbox(options);
  const std::vector<uint8_t> list = encodeCallList(jobs, image.loadParagraphs());

  const SessionDirectory session;
  const fs::path drive = session.path() / "drive";
  fs::create_directories(drive);
  // 8.3 upper-case names, as DOS sees them.
  writeFile(drive / "W7HOST.COM", program);
  writeFile(drive / "WY700.DRV", imageFile);
  writeFile(drive / "CALLS.BIN", list);
  return runOnDrive(dosbox, session, drive, "W7HOST.COM", image, options);
}

SessionResult runKitDirectory(const fs::path& kit, const std::string& command, const SessionOptions& options) {
  const std::string image = (kit / "WY700.DRV").string();
  refuseTail(image, readFile(image));
  const std::string dosbox = requireDosbox(options);
  const SessionDirectory session;
  return runOnDrive(dosbox, session, fs::absolute(kit), command, host::readMzImage(image), options);
}

}  // namespace wy700::dosbox

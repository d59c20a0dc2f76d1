#include "host/dosbox/session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// timeout(1) exits with these when the limit passed (124) and when DOSBox
// also ignored the polite signal and had to be killed (128 + 9).
constexpr int kTimedOut = 124;
constexpr int kKilled = 137;
constexpr int kGraceSeconds = 2;

std::string fromEnvironment(const char* name, const std::string& otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? v : otherwise;
}

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("DOSBox host: cannot write " + path.string());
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

std::string configuration(const fs::path& drive, const SessionOptions& options) {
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
         drive.string() + "\"\nc:\nW7HOST.COM\nexit\n";
}

// Runs DOSBox under timeout(1); returns its wait status.
int runDosbox(const std::string& dosbox, const fs::path& dir, int seconds) {
  const std::string home = (dir / "home").string();
  const std::string conf = (dir / "dosbox.conf").string();
  const std::string output = (dir / "dosbox.out").string();
  const std::string limit = std::to_string(seconds);
  const std::string grace = std::to_string(kGraceSeconds);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("DOSBox host: cannot fork: ") + std::strerror(errno));
  if (pid == 0) {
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
    const char* argv[] = {"timeout", "-k", grace.c_str(), limit.c_str(), dosbox.c_str(),
                          "-conf", conf.c_str(), "-noconsole", nullptr};
    execvp("timeout", const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error(std::string("DOSBox host: waitpid: ") + std::strerror(errno));
  return status;
}

std::string lastLines(const fs::path& path) {
  const std::vector<uint8_t> bytes = readFile(path);
  std::string text(bytes.begin(), bytes.end());
  if (text.size() > 600) text = "..." + text.substr(text.size() - 600);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "" : "; DOSBox said: " + text;
}

std::string howItEnded(int status, int seconds) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == kTimedOut || code == kKilled)
      return "DOSBox did not finish within " + std::to_string(seconds) + " s and was stopped";
    if (code == 127 || code == 126) return "DOSBox could not be started (exit status " + std::to_string(code) + ")";
    return "DOSBox exited with status " + std::to_string(code);
  }
  // timeout(1) kills its whole process group, itself included, when DOSBox
  // ignores the polite signal.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
    return "DOSBox did not finish within " + std::to_string(seconds) + " s and was killed";
  if (WIFSIGNALED(status)) return "DOSBox was ended by signal " + std::to_string(WTERMSIG(status));
  return "DOSBox ended oddly";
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
  const std::string limit = fromEnvironment("WY700_DOSBOX_TIMEOUT", "");
  if (!limit.empty()) o.timeoutSeconds = std::max(1, std::atoi(limit.c_str()));
  return o;
}

SessionResult runSession(std::span<const Job> jobs, const SessionOptions& options) {
  const host::MzImage image = host::readMzImage(options.image);
  const std::vector<uint8_t> imageFile = readFile(options.image);
  refuseTail(options.image, imageFile);
  const std::vector<uint8_t> program = readFile(options.hostProgram);
  if (program.empty())
    throw std::runtime_error("DOSBox host: no DOS host program at " + options.hostProgram + " (it is built with nasm)");
  const std::string dosbox = findProgram(options.dosbox);
  if (dosbox.empty())
    throw std::runtime_error("DOSBox host: cannot start DOSBox: no program '" + options.dosbox +
                             "' (install the Debian package dosbox; tools/install-deps.sh does)");
  if (findProgram("timeout").empty()) throw std::runtime_error("DOSBox host: timeout(1) is missing");

  SessionResult result;
  result.driverParagraphs = image.loadParagraphs();
  const std::vector<uint8_t> list = encodeCallList(jobs, result.driverParagraphs);

  std::string pattern = (fs::temp_directory_path() / "wy700-dosbox-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error(std::string("DOSBox host: cannot make a temporary directory: ") + std::strerror(errno));
  const fs::path dir = pattern;
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      if (std::getenv("WY700_DOSBOX_KEEP") != nullptr) return;
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{dir};
  const fs::path drive = dir / "drive";
  fs::create_directories(drive);
  fs::create_directories(dir / "home");
  // 8.3 upper-case names, as DOS sees them.
  writeFile(drive / "W7HOST.COM", program);
  writeFile(drive / "WY700.DRV", imageFile);
  writeFile(drive / "CALLS.BIN", list);
  const std::string conf = configuration(drive, options);
  writeFile(dir / "dosbox.conf", std::span(reinterpret_cast<const uint8_t*>(conf.data()), conf.size()));

  const int status = runDosbox(dosbox, dir, options.timeoutSeconds);
  const std::vector<uint8_t> log = readFile(drive / "LOG.BIN");
  result.log = parseLog(log);
  if (result.log.jobs.empty())
    throw std::runtime_error("DOSBox host: DOSBox recorded nothing (" + howItEnded(status, options.timeoutSeconds) +
                             ")" + lastLines(dir / "dosbox.out"));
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
                                            : howItEnded(status, options.timeoutSeconds) +
                                                  " before the DOS host program finished" +
                                                  lastLines(dir / "dosbox.out");
  return result;
}

}  // namespace wy700::dosbox

/*
 * Packs a script into a directory that a DOS machine can run, and later checks the log brought
 * back from it. Both halves compile the script through compileKit, so the calls and screens in the
 * log keep the indexes they had when the kit was written. Writing turns the compiled job into a
 * call list and puts it beside the driver, the host program, the screen files and a readme.
 * Checking parses the log, replays the script against its records, then plays the same job on the
 * native host and compares the screens in call order.
 */
#include "tools/script/kit.h"

#include <fstream>
#include <stdexcept>

#include "host/dosbox/player.h"
#include "host/image_host.h"
#include "tools/input_file.h"
#include "tools/script/dosbox_runner.h"

namespace wy700::script {

namespace {

namespace fs = std::filesystem;

// A DOS image or .COM program fits one 64 KB segment.
std::vector<uint8_t> readWhole(const std::string& path, const char* what) {
  std::string error;
  const auto in = tools::readInput(path, {std::size_t{64} << 10, false}, error);
  if (!in) throw std::runtime_error("cannot read " + std::string(what) + " " + path + ": " + error);
  return {in->bytes.begin(), in->bytes.end()};
}

void writeWhole(const fs::path& path, std::span<const uint8_t> bytes) {
  // Binary mode keeps the readme's CR LF ends and the raw call bytes from being translated on
  // systems that convert line ends.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a full disk shows up in the stream state; a test made
  // before the close could miss it.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The actions counted as calls, both for the number in the readme and for the line table in
// checkKitLog. An action kind that makes a call must be listed here, or the lines named in
// messages shift by one from there on.
bool isCall(const Action& a) {
  return std::holds_alternative<SlotCall>(a) || std::holds_alternative<RawCall>(a) ||
         std::holds_alternative<EntryCall>(a);
}

// DOS text: CR LF line ends.
std::string readme(const Script& script, bool board, std::size_t calls) {
  // The title and text use the bare file name, while the check command further down gives
  // script.name in full, path included.
  const std::string name = fs::path(script.name).filename().string();
  std::string t;
  auto line = [&t](const std::string& s = "") { t += s + "\r\n"; };
  line("WY700 kit: " + name);
  line();
  if (board) {
    line("What it is: the display driver WY700.DRV, the DOS host program W7HOST.COM");
    line("and the " + std::to_string(calls) + " calls of " + name + " (CALLS.BIN), to run on a PC with a");
    line("386 or later and the WY-700 board.");
    line();
    line("How to run it:");
    line("  1. Copy this directory to the machine, to a disk with room for LOG.BIN");
    line("     (about 64 KB a call: the screen is logged after every call).");
    line("  2. At the DOS prompt, change to that directory and type:");
    line("       W7HOST > RESULT.TXT");
    line("     (type W7HOST alone to read the verdict on the screen instead).");
    line("  3. The driver switches the board to its 1280 x 400 mode and the drawing");
    line("     appears as the calls run; a pause statement of the script holds it");
    line("     (pause 0 waits for a key).");
    line("  4. At the end the program gives the text display back and prints one");
    line("     line for each check that failed, then \"N passed, M failed\".");
  } else {
    line("The same kit for a DOSBox run: W7HOST.COM selects VGA mode 13h so that");
    line("DOSBox maps the frame buffer, and skips pauses. In DOSBox:");
    line("  mount c THIS-DIRECTORY");
    line("  c:");
    line("  W7HOST > RESULT.TXT");
  }
  line();
  line("What to bring back: LOG.BIN (and RESULT.TXT). On the machine with the");
  line("wy700 tool, run:");
  line("  wy700 check " + script.name + " LOG.BIN");
  line("It reports every expectation of the script and compares the screen after");
  line("each call with the native build's, naming the first call that differs.");
  line("A log cut short (the machine was switched off) is checked up to its end.");
  return t;
}

// The one place that sets the compile options. A screen after every call is what lets the check
// name the first call that differs, and writer and checker must agree on it.
DosboxCompiled compileKit(const Script& script, ProgramChecks& checks) {
  return compileForDosbox(script, true, &checks);
}

}  // namespace

// Everything that can refuse the script or miss an input comes before the directory is made, so
// such a failure leaves nothing behind. A failure while writing leaves the files already put
// there.
std::vector<std::string> writeKit(const Script& script, const fs::path& dir, const KitOptions& options) {
  // Only the host's data block goes with the calls; bytes put down by
  // `place` anywhere in memory would not be there.
  for (const Statement& st : script.statements)
    if (std::holds_alternative<PlaceBytes>(st.action))
      throw std::runtime_error(script.name + ":" + std::to_string(st.line) +
                               ": place cannot be carried by a kit (only the host's data block is carried over)");
  ProgramChecks checks;
  checks.pauses = options.board;
  const DosboxCompiled compiled = compileKit(script, checks);  // refuses what the kit cannot carry
  const host::MzImage image = host::readMzImage(options.image);
  const std::vector<uint8_t> driver = readWhole(options.image, "the DOS image");
  const std::vector<uint8_t> program = readWhole(options.hostProgram, "the DOS host program");
  const dosbox::Job jobs[] = {compiled.job};
  const std::vector<uint8_t> calls = dosbox::encodeCallList(
      jobs, image.loadParagraphs(), options.board ? dosbox::kVideoBoard : dosbox::kVideoDosbox);

  std::error_code ec;
  // The error code is not looked at: what counts is whether a directory stands there afterwards,
  // so an existing one is accepted and a plain file of that name is refused.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) throw std::runtime_error("cannot make the kit directory " + dir.string());
  std::vector<std::string> written;
  // A name enters the returned list only after its file was written in full.
  auto put = [&](const std::string& name, std::span<const uint8_t> bytes) {
    writeWhole(dir / name, bytes);
    written.push_back(name);
  };
  put(kKitProgram, program);
  put(kKitDriver, driver);
  put(kKitCalls, calls);
  for (const auto& [name, screen] : checks.screenFiles) put(name, *screen);
  std::size_t callCount = 0;
  for (const Statement& st : script.statements) callCount += isCall(st.action);
  const std::string text = readme(script, options.board, callCount);
  put(kKitReadme, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return written;
}

// An incomplete log outranks everything: it gives 2 even when every expectation reached so far
// holds. A complete log with no failures but one note, such as a differing screen, gives 1.
int KitCheck::exitStatus() const {
  if (!complete || outcome.error) return 2;
  return outcome.failures.empty() && notes.empty() ? 0 : 1;
}

// Needs the script as it was when the kit was written, since the log is matched to it by position.
// Throws only when the log has no job at all; a log that stops later is reported through the notes
// and `complete`.
KitCheck checkKitLog(const Script& script, std::span<const uint8_t> log) {
  ProgramChecks checks;
  const DosboxCompiled compiled = compileKit(script, checks);
  dosbox::SessionResult session;
  session.log = dosbox::parseLog(log);
  if (session.log.jobs.empty()) throw std::runtime_error("the log holds no record of the driver's load");
  // A kit carries a single job, so its load result goes in as the entry for job 0, the one
  // replayed below.
  session.loadProblems.push_back(dosbox::loadFailure(session.log.jobs[0].load));
  const dosbox::JobLog& machine = session.log.jobs[0];

  // The script line of every call (the handshake at the start is line 0).
  std::vector<int> callLines{0};
  for (const Statement& st : script.statements)
    if (isCall(st.action)) callLines.push_back(st.line);
  auto where = [&](std::size_t call) {
    const int line = call < callLines.size() ? callLines[call] : 0;
    return line > 0 ? script.name + ":" + std::to_string(line) + ": " : script.name + ": the handshake: ";
  };

  KitCheck out;
  out.complete = session.log.quit;
  if (!out.complete) {
    // Set before the replay, which is handed the session. A fault recorded in the log is preferred
    // to the plain count. The total includes the handshake, so a script of 7 calls reads "of 8
    // calls".
    const std::size_t n = machine.calls.size();
    session.cutShort = session.log.fault != 0
                           ? dosbox::faultText(session.log.fault)
                           : "the log stops after " + std::to_string(n) + " of " +
                                 std::to_string(callLines.size()) + " calls: the machine stopped there";
  }
  out.outcome = replayDosboxJob(script, compiled, session, 0, {}, "the machine").outcome;

  // The screen after every call the log holds, against the native build's.
  auto native = host::makeHost("native");
  // The native host plays the very job the kit carries, so screen number s means the same moment
  // in both logs.
  const dosbox::JobLog reference = dosbox::playJob(compiled.job, *native);
  for (std::size_t call = 0; call < compiled.screenAfterCall.size(); ++call) {
    // A call without a logged screen has -1, and a log cut short holds fewer screens than were
    // compiled; both are passed over, and the missing end is reported by the last note instead.
    const int s = compiled.screenAfterCall[call];
    if (s < 0 || static_cast<std::size_t>(s) >= machine.screens.size() ||
        static_cast<std::size_t>(s) >= reference.screens.size())
      continue;
    const auto& got = machine.screens[s];
    const auto& want = reference.screens[s];
    std::size_t differing = 0;
    for (std::size_t i = 0; i < want.size(); ++i) differing += got[i] != want[i];
    if (differing == 0) continue;
    // Only the first difference is reported, because later calls draw on top of this screen and
    // would mostly repeat it.
    out.notes.push_back(where(call) + "the screen after this call differs from the native build's in " +
                        std::to_string(differing) + " frame-buffer bytes (the first call that differs)");
    break;
  }
  // These are the checks the DOS program made itself, independent of the replay: 10 records of
  // which 9 held give "9 passed, 1 failed".
  std::size_t held = 0;
  for (const dosbox::CheckRecord& c : machine.checks) held += c.held;
  out.verdict = std::to_string(held) + " passed, " + std::to_string(machine.checks.size() - held) + " failed";
  if (!out.complete) out.notes.push_back(script.name + ": " + session.cutShort);
  return out;
}

}  // namespace wy700::script

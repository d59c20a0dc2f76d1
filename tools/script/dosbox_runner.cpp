#include "tools/script/dosbox_runner.h"

// GCC 12 takes the moves of the call list's std::variant operations in a
// growing vector for reads of uninitialised members (a known false alarm).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tools/png_writer.h"

namespace wy700::script {

namespace {

using dosbox::CallOp;
using dosbox::FillOp;
using dosbox::PlaceOp;
using dosbox::ScreenOp;

// Bit i set: argument word i of the slot is the segment of a pointer into
// the host's data (the segment is pushed first).
uint16_t pointerSegmentMask(int slot) {
  uint16_t mask = 0;
  for (const std::size_t word : host::pointerSegmentWords(host::slotCatalog()[slot]))
    mask |= static_cast<uint16_t>(1u << word);
  return mask;
}

// Takes down each call and the data placed for it; the driver is never run.
// A session carries every call and its data to the DOS drive and back, so a
// script that would make it larger than kMaxDosboxCalls or kMaxDosboxData is
// refused here, before its list is ever whole.
class RecordingHost final : public host::Host {
 public:
  struct Recorded {
    PlaceOp place;
    CallOp call;
  };
  explicit RecordingHost(std::vector<uint16_t> masks) : masks_(std::move(masks)) {}
  std::string_view kind() const override { return "recording"; }
  std::vector<Recorded> calls;
  std::string overflow;  // why the list would be too large, or empty

 protected:
  host::CallResult rawEntry(host::FarPtr block) override {
    record(dosbox::kEntryTarget, {block.segment, block.offset}, block.segment == hostData_ ? 1 : 0);
    return {};
  }
  host::CallResult rawCall(int slot, std::span<const uint16_t> args) override {
    const std::size_t n = calls.size();
    record(static_cast<uint8_t>(slot), {args.begin(), args.end()}, n < masks_.size() ? masks_[n] : 0);
    return {};
  }

 private:
  void record(uint8_t target, std::vector<uint16_t> words, uint16_t mask) {
    const uint32_t end = placedBytes();
    data_ += end;
    if (calls.size() >= kMaxDosboxCalls)
      overflow = ("under --dosbox a script makes at most " + std::to_string(kMaxDosboxCalls) +
                               " calls (each is written to the DOS drive and read back)");
    else if (data_ > kMaxDosboxData)
      overflow = ("under --dosbox the data a script's calls are handed comes to at most " +
                               std::to_string(kMaxDosboxData >> 20) +
                               " MB (each call's data is written to the DOS drive and read back)");
    if (!overflow.empty()) throw std::runtime_error(overflow);  // ends the recording run
    Recorded r;
    r.place.offset = 0;
    for (uint32_t i = 0; i < end; ++i) r.place.bytes.push_back(read8({hostData_, static_cast<uint16_t>(i)}));
    r.call = {target, std::move(words), mask, static_cast<uint16_t>(std::min<uint32_t>(end, 0xFFFF))};
    calls.push_back(std::move(r));
  }
  std::vector<uint16_t> masks_;
  std::size_t data_ = 0;
};

bool isCall(const Action& a) {
  return std::holds_alternative<SlotCall>(a) || std::holds_alternative<RawCall>(a) ||
         std::holds_alternative<EntryCall>(a);
}
bool readsScreen(const Action& a) {
  return std::holds_alternative<ExpectPixel>(a) || std::holds_alternative<ExpectPixels>(a) ||
         std::holds_alternative<ExpectFb>(a) || std::holds_alternative<ExpectImage>(a) ||
         std::holds_alternative<SaveScreen>(a);
}

void appendFills(const Action& a, std::vector<dosbox::Op>& ops) {
  if (const auto* f = std::get_if<FillBytes>(&a)) {
    ops.push_back(FillOp{f->offset, f->count, f->value});
    return;
  }
  const auto& p = std::get<FillPattern>(a);
  if (p.pattern != Pattern::Checker) {
    ops.push_back(FillOp{0, static_cast<uint16_t>(tools::kScreenBytes), p.pattern == Pattern::Ones ? uint8_t{0xFF} : uint8_t{0}});
    return;
  }
  constexpr uint16_t kRow = tools::kScreenWidth / 8;
  for (uint16_t row = 0; row < tools::kScreenHeight; ++row)
    ops.push_back(FillOp{static_cast<uint16_t>(row * kRow), kRow, row % 2 == 0 ? uint8_t{0xAA} : uint8_t{0x55}});
}

// DOSBox's records, served as a host.
class ReplayHost final : public host::Host {
 public:
  ReplayHost(std::vector<int> screenAfterCall, dosbox::JobLog log, std::string missing, std::string name)
      : screenAfterCall_(std::move(screenAfterCall)),
        log_(std::move(log)),
        missing_(std::move(missing)),
        name_(std::move(name)) {
    hostData_ = log_.load.dataSegment;
    driverSegment_ = log_.load.driverSegment;
  }
  std::string_view kind() const override { return "dosbox"; }

 protected:
  host::CallResult rawEntry(host::FarPtr) override { return next("the handshake"); }
  host::CallResult rawCall(int slot, std::span<const uint16_t>) override {
    return next(host::callName(slot));
  }

 private:
  host::CallResult next(const std::string& what) {
    const std::size_t k = calls_++;
    if (k >= log_.calls.size())
      throw std::runtime_error(name_ + ": " + what + ": no result recorded (" + missing_ + ")");
    const dosbox::CallRecord& r = log_.calls[k];
    if (r.broken != 0)
      throw std::runtime_error(name_ + ": " + what + ": calling convention broken: " +
                               dosbox::brokenRegisters(r.broken) + " not as the host left them");
    for (std::size_t i = 0; i < r.data.size(); ++i)
      machine_.memory.write8(hostData_, static_cast<uint16_t>(i), r.data[i]);
    machine_.console = log_.console.substr(0, std::min<std::size_t>(r.consoleBytes, log_.console.size()));
    machine_.bios.state().mode = r.biosMode;
    const int screen = k < screenAfterCall_.size() ? screenAfterCall_[k] : -1;
    if (screen >= 0) {
      if (static_cast<std::size_t>(screen) >= log_.screens.size())
        throw std::runtime_error(name_ + ": " + what + ": no screen recorded (" + missing_ + ")");
      std::memcpy(machine_.memory.data() + pc::linear(pc::kFrameBufferSegment, 0), log_.screens[screen].data(),
                  pc::kFrameBufferBytes);
    }
    return {r.ax, r.dx};
  }

  std::vector<int> screenAfterCall_;
  dosbox::JobLog log_;
  std::string missing_;
  std::string name_;  // "DOSBox host", or the kit's machine
  std::size_t calls_ = 0;
};

// Appends the check operation of an expectation, when the program can make it.
void appendCheck(const Statement& st, std::span<const ValueCell> cells, ProgramChecks& checks,
                 std::vector<dosbox::Op>& ops) {
  const uint16_t line = static_cast<uint16_t>(st.line);
  auto px = [](int v) { return static_cast<uint16_t>(v); };
  if (const auto* r = std::get_if<ExpectResult>(&st.action)) {
    if (r->kind == ResultKind::None) return;
    const bool far = r->kind == ResultKind::FarPointer;
    ops.push_back(dosbox::CheckResultOp{line, static_cast<uint16_t>(r->kind == ResultKind::Byte ? 0x00FF : 0xFFFF),
                                        r->value, static_cast<uint16_t>(far ? 0xFFFF : 0), far ? r->segment : uint16_t{0}});
  } else if (const auto* v = std::get_if<ExpectReported>(&st.action)) {
    // No cell: the last call reports no such value, and the replay says so.
    for (const ValueCell& c : cells)
      if (c.line == st.line)
        ops.push_back(dosbox::CheckValueOp{line, c.offset, static_cast<uint16_t>(c.byte ? 0x00FF : 0xFFFF), v->value});
  } else if (const auto* p = std::get_if<ExpectPixel>(&st.action)) {
    ops.push_back(dosbox::CheckPixelsOp{line, px(p->x), px(p->y), px(p->x), px(p->y), p->set ? 1u : 0u});
  } else if (const auto* n = std::get_if<ExpectPixels>(&st.action)) {
    ops.push_back(dosbox::CheckPixelsOp{line, px(n->x1), px(n->y1), px(n->x2), px(n->y2), static_cast<uint32_t>(n->count)});
  } else if (const auto* f = std::get_if<ExpectFb>(&st.action)) {
    ops.push_back(dosbox::CheckByteOp{line, f->offset, f->value});
  } else if (const auto* i = std::get_if<ExpectImage>(&st.action)) {
    std::string name;
    for (const auto& [file, bytes] : checks.screenFiles)
      if (bytes == i->frameBuffer) name = file;
    if (name.empty()) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "SCREEN%02zu.BIN", checks.screenFiles.size() + 1);
      name = buf;
      checks.screenFiles.emplace_back(name, i->frameBuffer);
    }
    ops.push_back(dosbox::CheckScreenOp{line, name});
  }
}

}  // namespace

DosboxCompiled compileForDosbox(const Script& script, bool screenAfterEveryCall, ProgramChecks* checks) {
  // Only the host's data block travels to DOSBox; bytes put down by
  // `place` (anywhere in memory, for raw calls) would not be there.
  for (const Statement& st : script.statements)
    if (std::holds_alternative<PlaceBytes>(st.action))
      throw std::runtime_error(script.fileOf(st) + ":" + std::to_string(st.line) +
                               ": place cannot be run under DOSBox (only the host's data block is carried over)");
  // Pointer words by statement: literal words of `Call` stay as written.
  std::vector<uint16_t> masks{0};  // the handshake at the start
  for (const Statement& st : script.statements) {
    if (const auto* c = std::get_if<SlotCall>(&st.action)) masks.push_back(pointerSegmentMask(c->slot));
    else if (isCall(st.action)) masks.push_back(0);
  }
  RecordingHost recorder(masks);
  std::vector<ValueCell> cells;
  RunOptions recording;
  if (checks != nullptr) recording.valueCells = &cells;
  runScript(script, recorder, recording);  // the outcome means nothing: no driver ran
  if (!recorder.overflow.empty()) throw std::runtime_error(script.name + ": " + recorder.overflow);

  DosboxCompiled out;
  std::vector<dosbox::Op>& ops = out.job.ops;
  std::size_t next = 0;
  int screens = 0;
  auto emitCall = [&] {
    const RecordingHost::Recorded& r = recorder.calls[next++];
    ops.push_back(r.place);
    ops.push_back(r.call);
    out.screenAfterCall.push_back(-1);
  };
  auto emitScreen = [&] {
    if (out.screenAfterCall.empty() || out.screenAfterCall.back() >= 0) return;
    // Right after the call: fills that follow are replayed over it.
    auto at = ops.end();
    while (at != ops.begin() && !std::holds_alternative<CallOp>(*(at - 1))) --at;
    ops.insert(at, ScreenOp{});
    out.screenAfterCall.back() = screens++;
  };
  if (recorder.calls.empty()) return out;
  emitCall();
  if (screenAfterEveryCall) emitScreen();
  for (const Statement& st : script.statements) {
    if (isCall(st.action)) {
      if (next >= recorder.calls.size()) break;  // the run stops here on every host
      emitCall();
      if (screenAfterEveryCall) emitScreen();
    } else if (std::holds_alternative<FillBytes>(st.action) || std::holds_alternative<FillPattern>(st.action)) {
      appendFills(st.action, ops);
    } else if (readsScreen(st.action)) {
      emitScreen();
    } else if (const auto* p = std::get_if<Pause>(&st.action); p != nullptr && checks != nullptr && checks->pauses) {
      ops.push_back(dosbox::PauseOp{p->seconds});
    }
    if (checks != nullptr) appendCheck(st, cells, *checks, ops);
  }
  emitScreen();  // the last call: the screen the outputs show
  return out;
}

namespace {

// Replays one job against `log`, which the replay host then holds.
DosboxRun replayLog(const Script& script, const DosboxCompiled& compiled, const dosbox::SessionResult& session,
                    std::size_t job, dosbox::JobLog log, const RunOptions& options, const std::string& hostName) {
  DosboxRun out;
  const bool have = job < session.log.jobs.size();
  const std::string problem = have ? session.loadProblems[job] : "";
  if (!problem.empty()) {
    out.outcome.error = ScriptError{script.name, 0, hostName + ": " + problem};
    out.host = std::make_unique<ReplayHost>(compiled.screenAfterCall, std::move(log), problem, hostName);
    return out;
  }
  std::string missing = session.cutShort.empty() ? "the log of this job is incomplete" : session.cutShort;
  if (!have) missing = "DOSBox never reached this script: " + missing;
  auto replay = std::make_unique<ReplayHost>(compiled.screenAfterCall, std::move(log), missing, hostName);
  out.outcome = runScript(script, *replay, options);
  out.host = std::move(replay);
  return out;
}

}  // namespace

DosboxRun replayDosboxJob(const Script& script, const DosboxCompiled& compiled, const dosbox::SessionResult& session,
                          std::size_t job, const RunOptions& options, const std::string& hostName) {
  const bool have = job < session.log.jobs.size();
  return replayLog(script, compiled, session, job, have ? session.log.jobs[job] : dosbox::JobLog{}, options,
                   hostName);
}

std::vector<DosboxRun> runScriptsOnDosbox(std::span<const Script* const> scripts,
                                          const dosbox::SessionOptions& session, const RunOptions& options) {
  std::vector<DosboxCompiled> compiled;
  std::vector<dosbox::Job> jobs;
  std::size_t screens = 0;
  for (const Script* s : scripts) {
    compiled.push_back(compileForDosbox(*s));
    for (const dosbox::Op& op : compiled.back().job.ops) screens += std::holds_alternative<ScreenOp>(op);
    if (screens > kMaxDosboxScreens)
      throw std::runtime_error(s->name + ": under --dosbox the screen is read back after at most " +
                               std::to_string(kMaxDosboxScreens) +
                               " calls (each is a 64,000-byte record DOSBox writes and the tool reads back)");
    jobs.push_back(std::move(compiled.back().job));  // the replay needs only screenAfterCall
  }
  dosbox::SessionResult result = dosbox::runSession(jobs, session);
  jobs.clear();
  std::vector<DosboxRun> out;
  // Each job's log moves into its replay host: the screens are held once.
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    dosbox::JobLog log;
    if (i < result.log.jobs.size()) log = std::move(result.log.jobs[i]);
    out.push_back(replayLog(*scripts[i], compiled[i], result, i, std::move(log), options, "DOSBox host"));
  }
  return out;
}

}  // namespace wy700::script

// Every example and every cross-host script runs on the real image under
// DOSBox, all in one DOSBox session, and is compared with the native build
// call by call: results, what the driver wrote into the host's data, the
// console, the BIOS mode and the whole frame buffer after every call. The
// script's own expectations must hold on DOSBox too, and an example must
// draw its expected picture. All of it on two of DOSBox's CPU emulations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <set>

#include "host/dosbox/player.h"
#include "host/dosbox/session.h"
#include "tests/script_files.h"
#include "tools/png_writer.h"
#include "tools/script/dosbox_runner.h"

#ifndef WY700_EXAMPLES_DIR
#error "WY700_EXAMPLES_DIR must name the examples directory"
#endif
#ifndef WY700_CROSS_HOST_DIR
#error "WY700_CROSS_HOST_DIR must name the cross-host scripts"
#endif

namespace wy700::testing {
namespace {

namespace fs = std::filesystem;

// Lists the scripts, prepares them all once and then compares the two hosts test by test. Before
// the first test, each script that parses is compiled to a job and played on the native host, and
// then the whole list of jobs goes to one DOSBox session per CPU. The results stay in a shared
// Batch that the tests only read, finding their script by name and their session by CPU name. A
// script's position in the batch is also its job number in the session logs, so both lists must
// grow together.
struct ScriptFile {
  std::string name;  // "examples/fonts"
  std::string path;
  bool example = false;
};

std::vector<ScriptFile> scriptFiles() {
  std::vector<ScriptFile> out;
  for (const auto& [dir, label, example] : {std::tuple{WY700_EXAMPLES_DIR, "examples", true},
                                            std::tuple{WY700_CROSS_HOST_DIR, "cross_host", false}}) {
    for (const std::string& name : scriptNames(dir))
      out.push_back({std::string(label) + "/" + name, (fs::path(dir) / (name + ".w7")).string(), example});
  }
  return out;
}

std::string hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%04X", v);
  return b;
}

// Segments differ between hosts; everything else must not. A segment of
// one host must always stand for the same segment of the other.
class SegmentMap {
 public:
  explicit SegmentMap(std::set<uint16_t> nativeSegments) : nativeSegments_(std::move(nativeSegments)) {}
  // Sets a pair without any check. The test uses it for the driver and data segments, which it
  // knows from the load records.
  void pair(uint16_t native, uint16_t dosbox) {
    forward_[native] = dosbox;
    backward_[dosbox] = native;
  }
  // Pairs are learned at first sight and binding afterwards: once native 0x1234 has met 0x2345, a
  // later 0x1234 with 0x2346 is false, and so is another native segment with 0x2345. Equal values
  // pass unrecorded while neither side is mapped, which covers null pointers. A differing native
  // value that is not among the known segments cannot start a pair, so an ordinary wrong number is
  // not taken for a segment.
  bool same(uint16_t native, uint16_t dosbox) {
    if (native == dosbox && !forward_.contains(native) && !backward_.contains(dosbox)) return true;
    if (auto f = forward_.find(native); f != forward_.end()) return f->second == dosbox;
    if (backward_.contains(dosbox) || !nativeSegments_.contains(native)) return false;
    pair(native, dosbox);
    return true;
  }

 private:
  std::set<uint16_t> nativeSegments_;  // blocks the native run had: the only candidates
  std::map<uint16_t, uint16_t> forward_, backward_;
};

// A script that fails to parse or to run natively is still kept, with the reason, so that its own
// test reports it.
struct Prepared {
  ScriptFile file;
  script::ParseOutcome parsed;
  script::DosboxCompiled compiled;
  dosbox::JobLog native;
  std::set<uint16_t> nativeSegments;
  std::string nativeError;
};

// DOSBox's CPU emulations: the interpreting core as a generic CPU, and the
// recompiling core as a 386, the least the driver needs.
struct Cpu {
  const char* name;
  const char* core;
  const char* type;
};
constexpr Cpu kCpus[] = {{"normal", "normal", "auto"}, {"dynamic386", "dynamic", "386"}};

struct Session {
  dosbox::SessionResult result;
  std::string error;  // DOSBox could not run at all
  double seconds = 0;
};

struct Batch {
  std::vector<Prepared> scripts;
  std::map<std::string, Session> sessions;  // by CPU name
};

Batch& batch() {
  static Batch b;
  return b;
}

using Param = std::tuple<std::string, ScriptFile>;  // CPU name, script

class DosboxScriptTest : public ::testing::TestWithParam<Param> {
 public:
  static void SetUpTestSuite() {
    Batch& b = batch();
    std::vector<dosbox::Job> jobs;
    for (const ScriptFile& f : scriptFiles()) {
      Prepared p{f, script::parseScriptFile(f.path), {}, {}, {}, {}};
      if (p.parsed.ok()) {
        p.compiled = script::compileForDosbox(p.parsed.script, true);
        try {
          auto native = host::makeHost("native");
          p.native = dosbox::playJob(p.compiled.job, *native);
          p.nativeSegments = {native->driverSegment(), native->hostDataSegment()};
          for (const pc::DosCallRecord& r : native->machine().dos.log())
            if (r.function == 0x48 && r.outcome.ok) p.nativeSegments.insert(r.outcome.ax);
        } catch (const std::exception& e) {
          p.nativeError = e.what();
        }
      }
      // Pushed even when the parse failed, to keep job numbers and script positions equal. The
      // copy has to be made before p is moved from in the next line.
      jobs.push_back(p.compiled.job);
      b.scripts.push_back(std::move(p));
    }
    // One session per CPU, side by side.
    std::vector<std::future<Session>> running;
    for (const Cpu& cpu : kCpus) {
      // The threads may refer to jobs because each future is waited for before this function
      // returns. An exception becomes Session::error, so a CPU that cannot run fails its own tests
      // and leaves the other's results in place.
      running.push_back(std::async(std::launch::async, [&jobs, cpu] {
        Session session;
        dosbox::SessionOptions options = dosbox::defaultSessionOptions();
        options.core = cpu.core;
        options.cpuType = cpu.type;
        const auto start = std::chrono::steady_clock::now();
        try {
          session.result = dosbox::runSession(jobs, options);
        } catch (const std::exception& e) {
          session.error = e.what();
        }
        session.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return session;
      }));
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
      b.sessions[kCpus[i].name] = running[i].get();
      std::printf("[ DOSBox   ] core %s, cputype %s: one session, %zu scripts, %.2f s\n", kCpus[i].core,
                  kCpus[i].type, jobs.size(), b.sessions[kCpus[i].name].seconds);
    }
  }
};

TEST_P(DosboxScriptTest, MatchesTheNativeRunCallByCall) {
  const Batch& b = batch();
  const auto& [cpu, file] = GetParam();
  const Session& session = b.sessions.at(cpu);
  ASSERT_TRUE(session.error.empty()) << session.error;
  const auto at = std::find_if(b.scripts.begin(), b.scripts.end(),
                               [&](const Prepared& p) { return p.file.name == file.name; });
  ASSERT_NE(at, b.scripts.end());
  const Prepared& p = *at;
  const std::size_t job = static_cast<std::size_t>(at - b.scripts.begin());
  ASSERT_TRUE(p.parsed.ok()) << p.parsed.errors[0].text();
  ASSERT_TRUE(p.nativeError.empty()) << "native run: " << p.nativeError;
  // A session that was cut short can hold fewer jobs than were sent, so this must come before the
  // log is indexed by job.
  ASSERT_LT(job, session.result.log.jobs.size()) << "DOSBox never reached this script: " << session.result.cutShort;
  ASSERT_TRUE(session.result.loadProblems[job].empty()) << session.result.loadProblems[job];
  const dosbox::JobLog& d = session.result.log.jobs[job];
  const dosbox::JobLog& n = p.native;
  // The loop below indexes both call lists with one k, and the screens likewise with s, so unequal
  // counts must stop the test here.
  ASSERT_EQ(d.calls.size(), n.calls.size()) << "DOSBox recorded fewer calls: " << session.result.cutShort;
  ASSERT_EQ(d.screens.size(), n.screens.size());

  SegmentMap segments(p.nativeSegments);
  segments.pair(n.load.driverSegment, d.load.driverSegment);
  segments.pair(n.load.dataSegment, d.load.dataSegment);
  std::size_t k = 0;
  // The logs are matched to CallOps one to one, so k advances for them alone and not for other
  // ops.
  for (const dosbox::Op& op : p.compiled.job.ops) {
    const auto* call = std::get_if<dosbox::CallOp>(&op);
    if (call == nullptr) continue;
    const dosbox::CallRecord& dr = d.calls[k];
    const dosbox::CallRecord& nr = n.calls[k];
    const std::string what = "call " + std::to_string(k) + " (" +
                             (call->target == dosbox::kEntryTarget ? std::string("the handshake")
                                                                    : std::string(host::slotCatalog()[call->target].name)) +
                             ")";
    ++k;
    ASSERT_EQ(dr.broken, 0) << what << ": calling convention broken: " << dosbox::brokenRegisters(dr.broken);
    // The handshake is not a slot in the catalog, so its kind is given here. As a Size, its whole
    // AX is compared.
    const script::ResultKind kind =
        call->target == dosbox::kEntryTarget ? script::ResultKind::Size : script::resultKind(call->target);
    switch (kind) {
      case script::ResultKind::None: break;
      // Only the low byte, AL, is the result; AH may differ between the hosts.
      case script::ResultKind::Byte: EXPECT_EQ(dr.ax & 0xFF, nr.ax & 0xFF) << what; break;
      case script::ResultKind::FarPointer:
        EXPECT_TRUE(segments.same(nr.dx, dr.dx)) << what << ": segment " << hex(dr.dx) << ", native " << hex(nr.dx);
        // The offset in AX must be equal even where the segments only correspond.
        [[fallthrough]];
      default: EXPECT_EQ(dr.ax, nr.ax) << what;
    }
    ASSERT_EQ(dr.data.size(), nr.data.size()) << what;
    for (std::size_t i = 0; i < nr.data.size(); ++i) {
      if (dr.data[i] == nr.data[i]) continue;
      // A differing word that stands for the same segment on both hosts.
      const std::size_t w = i & ~std::size_t{1};
      const bool segment = w + 1 < nr.data.size() &&
                           segments.same(static_cast<uint16_t>(nr.data[w] | nr.data[w + 1] << 8),
                                         static_cast<uint16_t>(dr.data[w] | dr.data[w + 1] << 8));
      EXPECT_TRUE(segment) << what << ": host data byte " << i << " is " << hex(dr.data[i]) << ", native "
                           << hex(nr.data[i]);
      if (!segment) break;
      i = w + 1;
    }
    EXPECT_EQ(dr.consoleBytes, nr.consoleBytes) << what;
    // The driver only reads the BIOS mode, and sets back what it read.
    EXPECT_EQ(dr.biosMode == 0x13, nr.biosMode == 7) << what << ": BIOS mode " << hex(dr.biosMode) << ", native "
                                                      << hex(nr.biosMode);
  }
  EXPECT_EQ(d.console, n.console);
  for (std::size_t s = 0; s < n.screens.size(); ++s) {
    const auto m = std::mismatch(n.screens[s].begin(), n.screens[s].end(), d.screens[s].begin());
    EXPECT_TRUE(m.first == n.screens[s].end())
        << "screen " << s << " differs from native at frame-buffer byte " << (m.first - n.screens[s].begin());
  }

  // The script's own expectations, checked on DOSBox's results.
  const script::DosboxRun run = script::replayDosboxJob(p.parsed.script, p.compiled, session.result, job);
  ASSERT_FALSE(run.outcome.error) << run.outcome.error->text();
  for (const std::string& f : run.outcome.failures) ADD_FAILURE() << f;
  // Only examples have a picture to compare with, so cross-host scripts end here.
  if (!p.file.example) return;
  std::string error;
  const auto picture = tools::readScreenPng(fs::path(p.file.path).replace_extension(".png").string(), error);
  ASSERT_TRUE(picture) << error;
  const auto fb = run.host->frameBuffer();
  EXPECT_TRUE(std::equal(fb.begin(), fb.end(), picture->begin())) << p.file.name << " on DOSBox differs from its picture";
}

std::vector<std::string> cpuNames() {
  std::vector<std::string> out;
  for (const Cpu& c : kCpus) out.push_back(c.name);
  return out;
}

// scriptFiles() is called here at registration and again in SetUpTestSuite, so a test must find
// its script by name and not by position.
INSTANTIATE_TEST_SUITE_P(Scripts, DosboxScriptTest,
                         ::testing::Combine(::testing::ValuesIn(cpuNames()), ::testing::ValuesIn(scriptFiles())),
                         [](const auto& info) {
  std::string n = std::get<1>(info.param).name + "_" + std::get<0>(info.param);
  // Test names may hold only letters, digits and underscores: examples/fonts on normal becomes
  // examples_fonts_normal. Script names that differ only in punctuation would collide.
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
}  // namespace wy700::testing

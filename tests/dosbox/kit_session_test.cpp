// A kit written for DOSBox, run there as a user would run it (the kit's
// directory mounted as C:, `W7HOST > RESULT.TXT` typed at the prompt):
// the same records and verdict as `run --dosbox` on the same script, the
// program's own verdict printed through standard output, and `check` of
// the log it left, whole and cut short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/dosbox/session.h"
#include "tools/script/dosbox_runner.h"
#include "tools/script/kit.h"

namespace wy700::testing {
namespace {

namespace fs = std::filesystem;
using namespace wy700::script;

// A drawing with one planted failure: the line has 100 pixels, not 99.
constexpr const char* kScript =
    "OpenDisplay 1\n"
    "expect status 0\n"
    "SetClipWindow 0 0 1279 399\n"
    "SetOrigin 0 0\n"
    "DrawLine 100 100 199 100\n"
    "expect pixels 100 100 199 100 100\n"
    "expect pixels 100 100 199 100 99\n"
    "pause 0\n"
    "expect fb 16013 0xFF\n"
    "GetColor\n"
    "expect result 15\n";

std::vector<uint8_t> bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct KitRun {
  Script script;
  fs::path dir;
  dosbox::SessionResult session;  // the kit's own run
  std::string result;             // RESULT.TXT
  std::string error;
};

KitRun& kitRun() {
  static KitRun run = [] {
    KitRun r;
    ParseOutcome p = parseScript(kScript, "planted.w7", ".");
    if (!p.ok()) {
      r.error = p.errors[0].text();
      return r;
    }
    r.script = std::move(p.script);
    r.dir = fs::temp_directory_path() / ("wy700_kit_session_" + std::to_string(::getpid()));
    fs::remove_all(r.dir);
    const dosbox::SessionOptions options = dosbox::defaultSessionOptions();
    try {
      writeKit(r.script, r.dir, {options.image, options.hostProgram, false});
      r.session = dosbox::runKitDirectory(r.dir, "W7HOST > RESULT.TXT", options);
      const std::vector<uint8_t> text = bytes(r.dir / "RESULT.TXT");
      r.result.assign(text.begin(), text.end());
    } catch (const std::exception& e) {
      r.error = e.what();
    }
    return r;
  }();
  // The directory goes when the tests end.
  static const struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{run.dir};
  return run;
}

TEST(KitSession, RecordsWhatTheDosboxHostRecordsForTheSameScript) {
  const KitRun& k = kitRun();
  ASSERT_TRUE(k.error.empty()) << k.error;
  ASSERT_TRUE(k.session.cutShort.empty()) << k.session.cutShort;
  const Script* scripts[] = {&k.script};
  const std::vector<DosboxRun> runs = runScriptsOnDosbox(scripts, dosbox::defaultSessionOptions());
  const std::vector<uint8_t> reference = bytes(k.dir / kKitLog);
  // The same calls, results, data and screens; the kit's log has its checks besides.
  const dosbox::JobLog& kit = k.session.log.jobs.at(0);
  ASSERT_EQ(runs.size(), 1u);
  const KitCheck check = checkKitLog(k.script, reference);
  EXPECT_TRUE(check.complete);
  EXPECT_EQ(check.outcome.failures, runs[0].outcome.failures);
  EXPECT_EQ(check.outcome.failures, (std::vector<std::string>{
                                        "planted.w7:7: expected 99 set pixels in (100,100)-(199,100), got 100"}));
  EXPECT_TRUE(check.notes.empty()) << check.notes[0];
  EXPECT_EQ(kit.checks.size(), 5u);
  const auto fb = runs[0].host->frameBuffer();
  ASSERT_FALSE(kit.screens.empty());
  EXPECT_TRUE(std::equal(fb.begin(), fb.end(), kit.screens.back().begin()));
}

TEST(KitSession, TheProgramPrintsEachFailedCheckAndItsVerdict) {
  const KitRun& k = kitRun();
  ASSERT_TRUE(k.error.empty()) << k.error;
  EXPECT_EQ(k.result, "line 7: expected set pixels 99, got 100\r\n4 passed, 1 failed\r\n");
  EXPECT_EQ(checkKitLog(k.script, bytes(k.dir / kKitLog)).verdict, "4 passed, 1 failed");
}

TEST(KitSession, ALogCutShortIsCheckedUpToItsLastRecord) {
  const KitRun& k = kitRun();
  ASSERT_TRUE(k.error.empty()) << k.error;
  std::vector<uint8_t> log = bytes(k.dir / kKitLog);
  // Up to the middle of the screen after DrawLine (call 5): the machine
  // was switched off there.
  const dosbox::SessionLog whole = dosbox::parseLog(log);
  ASSERT_GE(whole.jobs.at(0).screens.size(), 5u);
  log.resize(log.size() / 2);
  const KitCheck check = checkKitLog(k.script, log);
  EXPECT_FALSE(check.complete);
  EXPECT_EQ(check.exitStatus(), 2);
  ASSERT_FALSE(check.notes.empty());
  EXPECT_NE(check.notes.back().find("the log stops after"), std::string::npos) << check.notes.back();
  ASSERT_TRUE(check.outcome.error);
  EXPECT_NE(check.outcome.error->text().find("no "), std::string::npos) << check.outcome.error->text();
}

}  // namespace
}  // namespace wy700::testing

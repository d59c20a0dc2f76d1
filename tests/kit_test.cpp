// The kit for a real machine, as far as it can be seen without one: what
// goes into the directory, what is refused, and the program's checks laid
// where the script's expectations stand. The kit run under DOSBox and the
// check of its log are in tests/dosbox/kit_session_test.cpp.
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

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wy700_kit_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static Script parsed(const std::string& text) {
    ParseOutcome p = parseScript(text, "t.w7", ".");
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.errors[0].text());
    return std::move(p.script);
  }
  static KitOptions options(bool board) {
    const dosbox::SessionOptions d = dosbox::defaultSessionOptions();
    return {d.image, d.hostProgram, board};
  }
  static std::vector<uint8_t> bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

TEST_F(KitTest, HoldsTheProgramTheDriverTheCallsAndDosText) {
  const std::vector<std::string> files = writeKit(parsed("OpenDisplay 1\nexpect status 0\n"), dir_, options(true));
  EXPECT_EQ(files, (std::vector<std::string>{"W7HOST.COM", "WY700.DRV", "CALLS.BIN", "README.TXT"}));
  for (const std::string& f : files) {
    const std::string stem = fs::path(f).stem().string(), ext = fs::path(f).extension().string();
    EXPECT_LE(stem.size(), 8u) << f;  // names DOS can open
    EXPECT_LE(ext.size(), 4u) << f;
  }
  EXPECT_EQ(bytes(dir_ / "WY700.DRV"), bytes(options(true).image));
  const std::vector<uint8_t> readme = bytes(dir_ / "README.TXT");
  const std::string text(readme.begin(), readme.end());
  EXPECT_NE(text.find("W7HOST > RESULT.TXT\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("wy700 check t.w7 LOG.BIN"), std::string::npos) << text;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ASSERT_EQ(text[i - 1], '\r') << "a bare line feed at byte " << i;
}

TEST_F(KitTest, TheBoardAndDosboxKitsDifferInTheVideoByteAndThePauses) {
  const Script s = parsed("OpenDisplay 1\npause 3\nCloseDisplay\n");
  writeKit(s, dir_ / "board", options(true));
  writeKit(s, dir_ / "dosbox", options(false));
  const std::vector<uint8_t> board = bytes(dir_ / "board" / "CALLS.BIN");
  const std::vector<uint8_t> dosbox = bytes(dir_ / "dosbox" / "CALLS.BIN");
  // kOpJob, paragraphs, the 13-byte console name, then the video byte.
  ASSERT_GT(dosbox.size(), 16u);
  EXPECT_EQ(board[16], dosbox::kVideoBoard);
  EXPECT_EQ(dosbox[16], dosbox::kVideoDosbox);
  // The pause: its operation and two bytes of seconds, on the board only.
  EXPECT_EQ(board.size(), dosbox.size() + 3);
}

TEST_F(KitTest, RefusesAScriptItCannotCarryWithTheLineAndTheReason) {
  try {
    writeKit(parsed("OpenDisplay 1\nplace 0x1000:0 x\"00\"\nGetColor\n"), dir_, options(true));
    FAIL() << "the kit was written";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "t.w7:2: place cannot be carried by a kit (only the host's data block is carried over)");
  }
  EXPECT_FALSE(fs::exists(dir_ / "CALLS.BIN"));
}

// Every expectation the program can check becomes its check, right where
// the expectation stands; the values' cells are found where the calls
// left them in the data block.
TEST_F(KitTest, ExpectationsBecomeTheProgramsChecksWhereTheyStand) {
  ProgramChecks checks;
  const Script s = parsed(
      "expect driverCode 13\n"
      "OpenDisplay 1\n"
      "expect result 0\n"
      "expect status 0\n"
      "DrawLine 0 0 9 0\n"
      "expect pixel 0 0 1\n"
      "expect pixels 0 0 9 0 10\n"
      "expect fb 0 0xFF\n"
      "expect console \"\"\n");
  const DosboxCompiled c = compileForDosbox(s, true, &checks);
  std::vector<std::string> kinds;
  for (const dosbox::Op& op : c.job.ops) {
    if (std::holds_alternative<dosbox::CallOp>(op)) kinds.push_back("call");
    if (const auto* v = std::get_if<dosbox::CheckValueOp>(&op))
      kinds.push_back("value " + std::to_string(v->line) + " mask " + std::to_string(v->mask));
    if (const auto* r = std::get_if<dosbox::CheckResultOp>(&op)) kinds.push_back("result " + std::to_string(r->line));
    if (const auto* p = std::get_if<dosbox::CheckPixelsOp>(&op))
      kinds.push_back("pixels " + std::to_string(p->line) + " count " + std::to_string(p->count));
    if (const auto* b = std::get_if<dosbox::CheckByteOp>(&op)) kinds.push_back("byte " + std::to_string(b->line));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"call", "value 1 mask 65535", "call", "result 3", "value 4 mask 255",
                                             "call", "pixels 6 count 1", "pixels 7 count 10", "byte 8"}));
}

}  // namespace
}  // namespace wy700::testing

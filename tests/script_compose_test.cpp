// Scripts that share a drawing and show several moments: `include FILE`
// (relative to the including script, its lines parsed in place, a cycle
// or a depth beyond 16 an error naming the chain) and `save FILE` (the
// screen at that point, through the runner's save hook, on every host).
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/host_test.h"
#include "tools/script/runner.h"

namespace wy700::testing {
namespace {

namespace fs = std::filesystem;

// A scratch directory of the test's own, removed afterwards.
class Scratch {
 public:
  // mkdtemp replaces the six X characters in place, so the template must be a writable local array
  // and not a string literal. The pointer it returns points into that array, and assigning it to
  // dir_ copies the name before the array goes out of scope.
  Scratch() {
    char pattern[] = "/tmp/wy700-compose-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  ~Scratch() { fs::remove_all(dir_); }
  // Creates the parent directories first, so a name such as "parts/art/dot.bin" works in an empty
  // scratch directory. The stream is a temporary that closes at the end of its statement, so the
  // file is complete before a parser opens it. Binary mode keeps the bytes exactly as given.
  std::string write(const std::string& name, const std::string& text) const {
    const fs::path p = fs::path(dir_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Gives an empty string for a parse that succeeded, because errors[0] may only be read when there
// is an error. Comparing the result with an expected message therefore also fails when the script
// parses by mistake.
std::string firstError(const script::ParseOutcome& p) { return p.ok() ? "" : p.errors[0].text(); }

TEST(ScriptInclude, LinesOfIncludedScriptsStandInPlaceWithTheirOwnNamesAndDirectories) {
  Scratch s;
  s.write("parts/art/dot.bin", std::string("\x80", 1));
  s.write("parts/frame.w7", "SetClipWindow 0 0 1279 399\ninclude ../common/dot.w7\nexpect pixel 5 5 0\n");
  // The bitmap path starts from common/, the directory of this script. Taken from the directory of
  // main.w7, "../parts" would point outside the scratch directory and the parse would fail.
  s.write("common/dot.w7", "DrawBitmap @../parts/art/dot.bin 1 1 5 5 0 0 0\n");
  const std::string main = s.write("main.w7", "OpenDisplay 1\ninclude \"parts/frame.w7\"\nexpect pixel 5 5 1\n");
  const script::ParseOutcome p = script::parseScriptFile(main);
  ASSERT_TRUE(p.ok()) << firstError(p);
  // One OpenDisplay, one SetClipWindow, one DrawBitmap and two expectations. The include lines
  // leave no statement of their own.
  ASSERT_EQ(p.script.statements.size(), 5u);
  const auto& st = p.script.statements;
  EXPECT_EQ(p.script.fileOf(st[0]), main);
  EXPECT_EQ(p.script.fileOf(st[1]), s.dir() + "/parts/frame.w7");
  EXPECT_EQ(st[1].line, 1);
  // The path is the including script's directory joined with the name as written; the ".." is not
  // folded away.
  EXPECT_EQ(p.script.fileOf(st[2]), s.dir() + "/parts/../common/dot.w7");
  EXPECT_EQ(st[2].source, "DrawBitmap @../parts/art/dot.bin 1 1 5 5 0 0 0");
  EXPECT_EQ(st[3].line, 3);
  EXPECT_EQ(p.script.fileOf(st[4]), main);

  // A failed expectation names the included script and its line.
  auto host = host::makeHost("native");
  const script::RunOutcome out = script::runScript(p.script, *host);
  // The bitmap sets pixel (5,5), so the expectation of 0 in frame.w7 fails and the expectation of
  // 1 in main.w7 holds.
  ASSERT_EQ(out.failures.size(), 1u);
  EXPECT_EQ(out.failures[0], s.dir() + "/parts/frame.w7:3: expected pixel (5,5) to be 0, got 1");
}

struct IncludeErrorCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // the first is the script run
  std::string error;                                         // with DIR for the scratch directory
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// IncludeErrorCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const IncludeErrorCase& c, std::ostream* os) { *os << c.what; }

// Both ends are included: chainOf(0, 2) gives "DIR/f0.w7 -> DIR/f1.w7 -> DIR/f2.w7".
std::string chainOf(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += (i == from ? "" : " -> ") + std::string("DIR/f") + std::to_string(i) + ".w7";
  return out;
}

// Each file includes the next and the last holds the single call, so n files make n - 1 levels of
// include. nested(17) reaches the limit of 16 and nested(18) goes one beyond it.
std::vector<std::pair<std::string, std::string>> nested(int files) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < files; ++i)
    out.push_back({"f" + std::to_string(i) + ".w7", i + 1 < files ? "include f" + std::to_string(i + 1) + ".w7\n" : "GetZoom\n"});
  return out;
}

// The chain in a message runs from the script that was started to the file that could not be
// entered, while "included from" runs the other way, from the nearest include outwards. It is
// absent when the fault is in the started script itself. "./a.w7" counts as the same file as
// "a.w7" but is printed as written.
const IncludeErrorCase kIncludeErrors[] = {
    {"a cycle of two", {{"a.w7", "GetZoom\ninclude b.w7\n"}, {"b.w7", "\ninclude a.w7\n"}},
     "DIR/b.w7:2: include cycle: DIR/a.w7 -> DIR/b.w7 -> DIR/a.w7 (included from DIR/a.w7:2)"},
    {"a script including itself", {{"a.w7", "include ./a.w7\n"}}, "DIR/a.w7:1: include cycle: DIR/a.w7 -> DIR/./a.w7"},
    {"17 levels", nested(18), "DIR/f16.w7:1: includes nested deeper than 16: " + chainOf(0, 17) +
                                  " (included from DIR/f15.w7:1, DIR/f14.w7:1, DIR/f13.w7:1, DIR/f12.w7:1, DIR/f11.w7:1, "
                                  "DIR/f10.w7:1, DIR/f9.w7:1, DIR/f8.w7:1, DIR/f7.w7:1, DIR/f6.w7:1, DIR/f5.w7:1, "
                                  "DIR/f4.w7:1, DIR/f3.w7:1, DIR/f2.w7:1, DIR/f1.w7:1, DIR/f0.w7:1)"},
    {"a fault in an included script", {{"a.w7", "GetZoom\n\ninclude b.w7\n"}, {"b.w7", "GetZoom\nBogus 1\n"}},
     "DIR/b.w7:2: unknown operation 'Bogus' (a slot name such as DrawLine, or Entry, Call, expect, fill, place, "
     "pattern, pause, save, include) (included from DIR/a.w7:3)"},
    {"a missing file", {{"a.w7", "include nope.w7\n"}},
     "DIR/a.w7:1: cannot read the included script 'nope.w7': No such file or directory"},
    {"a directory", {{"a.w7", "include .\n"}}, "DIR/a.w7:1: cannot read the included script '.': it is a directory"},
    {"no name", {{"a.w7", "include\n"}}, "DIR/a.w7:1: too few arguments; write: include FILE"},
};

class ScriptIncludeErrors : public ::testing::TestWithParam<IncludeErrorCase> {};

TEST_P(ScriptIncludeErrors, NameTheChainOfFiles) {
  const IncludeErrorCase& c = GetParam();
  Scratch s;
  std::string first;
  for (const auto& [name, text] : c.files) {
    const std::string path = s.write(name, text);
    if (first.empty()) first = path;
  }
  const script::ParseOutcome p = script::parseScriptFile(first);
  std::string want = c.error;
  // The search resumes behind the inserted path, so a scratch name that itself contained "DIR"
  // could not be replaced again and again.
  for (std::size_t at = want.find("DIR"); at != std::string::npos; at = want.find("DIR", at + s.dir().size()))
    want.replace(at, 3, s.dir());
  EXPECT_EQ(firstError(p), want);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptIncludeErrors, ::testing::ValuesIn(kIncludeErrors));

TEST(ScriptInclude, SixteenLevelsAreAllowed) {
  Scratch s;
  std::string first;
  for (const auto& [name, text] : nested(17)) {
    const std::string path = s.write(name, text);
    if (first.empty()) first = path;
  }
  const script::ParseOutcome p = script::parseScriptFile(first);
  EXPECT_TRUE(p.ok()) << firstError(p);
  // Only GetZoom in f16.w7, the innermost file, becomes a statement.
  EXPECT_EQ(p.script.statements.size(), 1u);
}

class ScriptSave : public HostTest {};

TEST_P(ScriptSave, HandsOverTheScreenAtEachSave) {
  const script::ParseOutcome p = script::parseScript(
      "OpenDisplay 1\nSetClipWindow 0 0 1279 399\nsave first.png\nFillRect 0 0 9 9\nsave pictures/second.pbm\n"
      "ClearRect 0 0 4 9\nsave \"last one.png\"\n",
      "t.w7", "dir");
  ASSERT_TRUE(p.ok()) << firstError(p);
  restart();
  std::vector<std::pair<std::string, int>> saved;
  script::RunOptions options;
  // The pixels are counted inside the hook, while the screen still shows that moment; the later
  // FillRect and ClearRect change it. One set bit is one pixel.
  options.save = [&](const script::SaveScreen& s, std::span<const uint8_t> fb) {
    int n = 0;
    for (uint8_t b : fb.first(64000)) n += __builtin_popcount(b);
    saved.push_back({s.path, n});
  };
  const script::RunOutcome out = script::runScript(p.script, h(), options);
  ASSERT_FALSE(out.error) << out.error->text();
  // Rectangle corners are inclusive: FillRect 0 0 9 9 sets 10 x 10 = 100 pixels, and ClearRect 0 0
  // 4 9 takes away 5 x 10, leaving 50. The script's directory "dir" is put before each name, and
  // the quotes let a name contain a blank.
  const std::vector<std::pair<std::string, int>> want = {
      {"dir/first.png", 0}, {"dir/pictures/second.pbm", 100}, {"dir/last one.png", 50}};
  EXPECT_EQ(saved, want);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ScriptSave, ::testing::ValuesIn(testHostKinds()));

}  // namespace
}  // namespace wy700::testing

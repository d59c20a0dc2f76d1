// --warn on every host: each kind of call that draws nothing without an
// error is reported with its line, the near misses are not, and the run
// (status, screen) is the same with warnings as without.
#include <sstream>

#include "tests/host_test.h"
#include "tools/script/runner.h"

namespace wy700::testing {
namespace {

// One script and the exact warnings it must give; an empty `warnings` means that the script must
// give none.
struct WarnCase {
  const char* what;
  std::string script;    // after OpenDisplay 4 on line 1
  std::string warnings;  // every warning line, "t.w7:" omitted
};

// Prints the short description when a case fails, since the scripts are long.
void PrintTo(const WarnCase& c, std::ostream* os) { *os << c.what; }

// This takes up one script line, so every use of it moves the line numbers in the expected
// warnings by one.
const std::string kWindow = "SetClipWindow 0 0 1279 399\n";

std::vector<WarnCase> warnCases() {
  // Most scripts mix calls that must warn with near misses that must not. With the arc centre at x
  // = 400, a start at 450 and an end at 350 warns, but a start at exactly 400 belongs to neither
  // side and does not. The flag picture is 36 pixels wide, so a row takes 5 bytes, and 24 rows of
  // 5 fit while 30 do not. x"FF00" covers 2 rows of 1 byte, while x"FF" is short for 8. The second
  // RestoreRegion has no CopyRows between it and its SaveRegion, so it stays silent.
  return {
      {"drawing before the window is set",
       "DrawLine 0 0 100 100\nFillRect 10 10 20 20\nUpdateCursor 0 5 5\nSetClipWindow 0 0 1279 399\nDrawLine 0 0 9 9\n",
       "2: warning: DrawLine: the clip window is still the one point (0, 0) it is after loading, so "
       "nothing but that point is drawn (SetClipWindow sets one)\n"
       "3: warning: FillRect: the clip window is still the one point (0, 0) it is after loading, so "
       "nothing but that point is drawn (SetClipWindow sets one)\n"},
      {"a restored state brings the point window back",
       "SaveState\n" + kWindow + "RestoreState\nBitmapText \"A\" 0 7\n",
       "5: warning: BitmapText: the clip window is still the one point (0, 0) it is after loading, so "
       "nothing but that point is drawn (SetClipWindow sets one)\n"},
      {"bitmap text at zoom 2, then back at zoom 1",
       kWindow + "SetZoom 2\nBitmapText \"x\" 10 50\nBitmapTextC 5 \"y\" 10 50\nStrokeText \"z\" 10 50 1\n"
                 "SetZoom 1\nBitmapText \"x\" 10 50\n",
       "4: warning: BitmapText draws nothing: bitmap text draws only at zoom 1, and the zoom is 2 (StrokeText "
       "draws at any zoom)\n"
       "5: warning: BitmapTextC draws nothing: bitmap text draws only at zoom 1, and the zoom is 2 (StrokeText "
       "draws at any zoom)\n"},
      {"a zoom the table cannot serve is refused and bitmap text still draws",
       kWindow + "SetZoom 9\nBitmapText \"x\" 10 50\nFreeZoomTable\nSetZoom 2\nBitmapText \"x\" 10 70\n", ""},
      {"an arc across its centre's vertical, and arcs on one side",
       kWindow + "DrawArc 400 200 450 100 350 300 60 9\nDrawArc 400 200 350 100 450 300 60 9\n"
                 "DrawArc 400 200 450 100 450 300 60 9\nDrawArc 400 200 400 100 350 300 60 9\n",
       "3: warning: DrawArc draws nothing: its start lies right of the centre's vertical and its end left; an arc "
       "stays on one side (draw it in two calls split at the top or bottom)\n"
       "4: warning: DrawArc draws nothing: its start lies left of the centre's vertical and its end right; an arc "
       "stays on one side (draw it in two calls split at the top or bottom)\n"},
      {"bitmaps larger than the picture or the bytes given",
       kWindow + "DrawBitmap @art/flag.png 30 5 0 0 35 23 0\nDrawBitmap @art/flag.png 24 5 0 0 35 23 0\n"
                 "DrawBitmap @art/flag.png 36 3 40 0 35 23 3\nDrawBitmap @art/flag.png 36 3 40 0 35 30 3\n"
                 "DrawBitmap x\"FF00\" 2 1 0 0 0 0 0\nDrawBitmap x\"FF\" 8 1 0 0 0 0 0\n",
       "3: warning: DrawBitmap: height 30 and rowBytes 5 exceed the 36 x 24 picture (height 24, rowBytes 5); it "
       "draws whatever lies past the picture\n"
       "6: warning: DrawBitmap: srcMaxX 35 and srcMaxY 30 exceed the 36 x 24 picture (35 and 23); it draws "
       "whatever lies past the picture\n"
       "8: warning: DrawBitmap reads 8 bytes of a bitmap of 1; it draws whatever lies past them\n"},
      {"a region restored after the work buffer was overwritten, and one restored intact",
       kWindow + "FillRect 100 100 299 199\nSaveRegion 100 100 299 199\nDrawLine 0 0 50 50\n"
                 "CopyRows 0 4\nDrawTrace 0 0 300 100 9 1\nRestoreRegion\n"
                 "SaveRegion 100 100 299 199\nDrawTrace 0 0 300 0 9 1\nRestoreRegion\n",
       "8: warning: RestoreRegion writes back what CopyRows on line 6 left in the work buffer, not the region "
       "saved on line 4\n"},
      {"raw calls are checked too", "Call 28 0 0 9 9\n" + kWindow + "Call 17 400 200 450 100 350 300 60 9\n",
       "2: warning: DrawLine: the clip window is still the one point (0, 0) it is after loading, so "
       "nothing but that point is drawn (SetClipWindow sets one)\n"
       "4: warning: DrawArc draws nothing: its start lies right of the centre's vertical and its end left; an arc "
       "stays on one side (draw it in two calls split at the top or bottom)\n"},
  };
}

class ScriptWarnings : public ::testing::TestWithParam<std::tuple<std::string, WarnCase>> {};

TEST_P(ScriptWarnings, NameEachCallThatDrawsNothingAndChangeNothing) {
  const WarnCase& c = std::get<1>(GetParam());
  const std::string text = "OpenDisplay 4\n" + c.script;
  // The directory given here is where `@art/flag.png` is found. The script is parsed once, and
  // both runs use the same result.
  const script::ParseOutcome p = script::parseScript(text, "t.w7", WY700_EXAMPLES_DIR);
  ASSERT_TRUE(p.ok()) << p.errors[0].text();

  int plainStatus = 0;
  std::vector<uint8_t> plainScreen;
  {
    auto quiet = host::makeHost(std::get<0>(GetParam()));  // one native host at a time
    plainStatus = script::runScript(p.script, *quiet).exitStatus();
    // The screen is copied because the host, and its frame buffer with it, is gone at the end of
    // this block.
    plainScreen.assign(quiet->frameBuffer().begin(), quiet->frameBuffer().end());
  }

  auto warned = host::makeHost(std::get<0>(GetParam()));
  std::ostringstream warnings;
  script::RunOptions options;
  options.warnings = &warnings;
  const script::RunOutcome out = script::runScript(p.script, *warned, options);

  std::string want;
  // Puts "t.w7:" in front of each expected line, newline included. Every non-empty list must end
  // in a newline: without one, find returns npos, end + 1 wraps to 0 and the loop starts again
  // from the beginning.
  for (std::size_t at = 0; at < c.warnings.size();) {
    const std::size_t end = c.warnings.find('\n', at);
    want += "t.w7:" + c.warnings.substr(at, end + 1 - at);
    at = end + 1;
  }
  // The whole text is compared, so a warning for a near miss fails the test just as a missing one
  // does.
  EXPECT_EQ(warnings.str(), want);
  ASSERT_FALSE(out.error) << out.error->text();
  // The status is compared with that of the run without warnings, not with a fixed value, because
  // the point is that warnings change nothing.
  EXPECT_EQ(out.exitStatus(), plainStatus);
  EXPECT_TRUE(std::equal(warned->frameBuffer().begin(), warned->frameBuffer().end(), plainScreen.begin()));
}

// Every case runs on every host kind. No name function is given, so the tests are numbered, and
// the description comes from PrintTo.
INSTANTIATE_TEST_SUITE_P(Table, ScriptWarnings,
                         ::testing::Combine(::testing::ValuesIn(testHostKinds()), ::testing::ValuesIn(warnCases())));

}  // namespace
}  // namespace wy700::testing

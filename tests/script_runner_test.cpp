// Running call scripts on every host: expectations pass and fail with the
// right message, out-cells are reported, Entry and Call reach the driver,
// and placed arguments lie in host memory as documented.
#include <filesystem>
#include <sstream>

#include "tests/host_test.h"
#include "tools/png_writer.h"
#include "tools/script/runner.h"

namespace wy700::testing {
namespace {

using script::RunOutcome;

// Parses and runs a script in one step. A parse error is reported with EXPECT, because ASSERT
// cannot be used in a function that returns a value; the run then goes on with whatever was
// parsed.
RunOutcome runOn(host::Host& host, std::string_view text, std::ostream& trace,
                 const std::string& directory = "") {
  const script::ParseOutcome p = script::parseScript(text, "t.w7", directory);
  EXPECT_TRUE(p.ok()) << (p.errors.empty() ? "" : p.errors[0].text());
  script::RunOptions options;
  options.trace = &trace;
  return script::runScript(p.script, host, options);
}

// One script with the single failure message it must give.
struct ExpectCase {
  std::string script;
  std::string failure;  // empty when every expectation holds
};

// GoogleTest finds this by argument type and prints the script when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const ExpectCase& c, std::ostream* os) { *os << "script \"" << c.script << "\""; }

class ScriptExpectations : public ::testing::TestWithParam<std::tuple<std::string, ExpectCase>> {};

TEST_P(ScriptExpectations, HoldOrFailWithExpectedAndGot) {
  const ExpectCase& c = std::get<1>(GetParam());
  auto host = host::makeHost(std::get<0>(GetParam()));
  std::ostringstream trace;
  const RunOutcome out = runOn(*host, c.script, trace);
  // An error ends the run, while a failed expectation is only collected, so the error has to be
  // ruled out before the failures mean anything.
  ASSERT_FALSE(out.error) << out.error->text();
  if (c.failure.empty()) {
    EXPECT_EQ(out.exitStatus(), 0) << out.failures[0];
  } else {
    // The count is checked before the text, both to guard the index and to show that the script's
    // other lines did not fail too.
    ASSERT_EQ(out.failures.size(), 1u) << c.script;
    EXPECT_EQ(out.failures[0], c.failure);
    EXPECT_EQ(out.exitStatus(), 1);
  }
}

// The backslashes are doubled so that the script holds the escapes \r and \n, not real line ends,
// which would split its `expect console` line. Failure messages show the console in the same
// escaped form.
const std::string kBanner = "WY-700 1280 x 400 monochrome display driver V4.02\\r\\n";

// The checker pattern sets the pixels whose x + y is even, so an 8 x 8 block holds 32 of them, and
// a full screen of ones holds 1280 * 400 = 512000. Messages have their own number format whatever
// the script used: fb bytes in two hex digits, tableOffset in four. Entry with 0xA55A prints
// nothing and leaves deviceInfo at 2; the other values tried print the banner, and 0x1234 takes
// the 77 given.
std::vector<ExpectCase> expectCases() {
  return {
      {"pattern checker\nexpect pixel 0 0 1\nexpect pixel 1 0 0\nexpect pixel 1 1 1", ""},
      {"pattern checker\nexpect pixel 1 0 1", "t.w7:2: expected pixel (1,0) to be 1, got 0"},
      {"pattern checker\nexpect pixels 0 0 7 7 32\nexpect pixels 1279 399 1279 399 1", ""},
      {"pattern checker\nexpect pixels 0 0 7 7 33", "t.w7:2: expected 33 set pixels in (0,0)-(7,7), got 32"},
      {"pattern ones\nexpect pixels 0 0 1279 399 512000", ""},
      {"fill 10 2 0x5A\nexpect fb 10 0x5A\nexpect fb 11 90\nexpect fb 12 0", ""},
      {"fill 10 1 0x5A\nexpect fb 11 0x5A", "t.w7:2: expected fb byte 11 to be 0x5A, got 0x00"},
      {"pattern ones\npattern zeros\nexpect pixels 0 0 1279 399 0", ""},
      // Results as each slot defines them; before any call, the handshake's.
      {"expect driverCode 13\nexpect tableOffset 0x73\nexpect deviceInfo 2", ""},
      {"expect tableOffset 0x74", "t.w7:1: expected tableOffset 0x0074, got 0x0073"},
      {"OpenDisplay 1\nexpect result 0", ""},
      {"OpenDisplay 1\nexpect result 1", "t.w7:2: expected result 1, got 0"},
      {"SetColor 0x1200\nGetColor\nexpect result 0", ""},
      {"GetColor\nexpect result 0", "t.w7:2: expected result 0, got 15"},
      {"GetWorkBuffer\nexpect result 0:0", ""},
      {"GetWorkBuffer\nexpect result 0:1", "t.w7:2: expected result 0x0000:0x0001, got 0x0000:0x0000"},
      // Reported values.
      {"OpenDisplay 1\nexpect status 0", ""},
      {"OpenDisplay 1\nexpect status 8", "t.w7:2: expected status 8, got 0"},
      {"GetDeviceExtent\nexpect maxX 1279\nexpect maxY 399", ""},
      {"GetDeviceExtent\nexpect maxY 400", "t.w7:2: expected maxY 400, got 399"},
      {"Entry 0x1234 77\nexpect deviceInfo 77\nexpect driverCode 13", ""},
      {"Entry 0xA55A 77\nexpect deviceInfo 77", "t.w7:2: expected deviceInfo 77, got 2"},
      // The console: everything DOS printed since the run began.
      {"expect console \"\"\nEntry 0xA55A\nexpect console \"\"", ""},
      {"Entry 0xA55B\nexpect console \"" + kBanner + "\"\nEntry 0\nexpect console \"" + kBanner + kBanner + "\"", ""},
      {"Entry 0\nexpect console \"\"", "t.w7:2: expected console \"\", got \"" + kBanner + "\""},
  };
}

INSTANTIATE_TEST_SUITE_P(Hosts, ScriptExpectations,
                         ::testing::Combine(::testing::ValuesIn(testHostKinds()),
                                            ::testing::ValuesIn(expectCases())),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so a case
                           // is named by its index, not by its script. The index runs over all
                           // host and case pairs, which keeps the names unique.
                           return std::get<0>(info.param) + "_" + std::to_string(info.index);
                         });

class ScriptRun : public HostTest {
 protected:
  // Repeated runs in one test use the same host and append to the same trace, so screen and driver
  // state carry over from one run to the next.
  RunOutcome run(std::string_view text, const std::string& directory = "") {
    return runOn(h(), text, trace_, directory);
  }
  std::ostringstream trace_;
};

TEST_P(ScriptRun, ImagesCompareTheWholeScreen) {
  // The host kind is part of the name, so the same test on another host has its own directory to
  // write and delete.
  const auto dir = std::filesystem::temp_directory_path() / ("wy700_script_image_" + GetParam());
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> fb(tools::kScreenBytes, 0);
  // A screen row is 160 bytes. Even rows are 0xAA and odd rows 0x55, which is the checker pattern
  // with pixel (0,0) set.
  for (std::size_t i = 0; i < fb.size(); ++i) fb[i] = (i / 160) % 2 ? 0x55 : 0xAA;
  std::string error;
  ASSERT_TRUE(tools::writeScreenPng((dir / "checker.png").string(), fb, error)) << error;

  RunOutcome out = run("pattern checker\nexpect image checker.png\nfill 160 1 0x57\nexpect image checker.png",
                       dir.string());
  ASSERT_FALSE(out.error);
  ASSERT_EQ(out.failures.size(), 1u);
  // Byte 160 is the first of row 1. Changing it from 0x55 to 0x57 flips bit 1 alone, and with bit
  // 7 leftmost that is x = 6, hence one differing pixel at (6,1).
  EXPECT_EQ(out.failures[0], "t.w7:4: expected the screen to equal " + (dir / "checker.png").string() +
                                 ", got 1 differing pixels, the first at (6,1)");
  std::filesystem::remove_all(dir);
}

TEST_P(ScriptRun, AFailedExpectationDoesNotStopTheRun) {
  // The first expectation fails on the empty screen. The fill then still runs, so byte 0 holds 1:
  // the check for 2 fails and the last one passes.
  const RunOutcome out = run("expect fb 0 1\nfill 0 1 1\nexpect fb 0 2\nexpect fb 0 1");
  EXPECT_EQ(out.failures.size(), 2u);
  EXPECT_EQ(out.exitStatus(), 1);
  EXPECT_EQ(fb(0), 1);
}

TEST_P(ScriptRun, OutCellsReportWhatTheDriverWroteThere) {
  const RunOutcome out = run("OpenDisplay 2\nGetDeviceExtent");
  ASSERT_EQ(out.exitStatus(), 0);
  // The segment depends on the host, so it is asked for after the run, while the display is still
  // open. The check for a non-zero segment keeps the comparison below from passing on an unset
  // cell.
  const uint32_t workBuffer = h().call("GetWorkBuffer", {}).dxax();
  ASSERT_NE(workBuffer >> 16, 0u);
  char line[160];
  std::snprintf(line, sizeof line, "t.w7:1: OpenDisplay 2 -> 0  bufferSegment=0x%04X  status=0\n",
                workBuffer >> 16);
  EXPECT_NE(trace_.str().find(line), std::string::npos) << trace_.str();
  EXPECT_NE(trace_.str().find("t.w7:2: GetDeviceExtent  maxX=1279  maxY=399\n"), std::string::npos)
      << trace_.str();
}

TEST_P(ScriptRun, TheTraceStartsWithTheSilentHandshake) {
  const RunOutcome out = run("GetWorkBuffer\nCall 48\nSetColor 7");
  ASSERT_EQ(out.exitStatus(), 0);
  std::istringstream lines(trace_.str());
  std::string first, second, third, fourth;
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, third);
  std::getline(lines, fourth);
  // The size and the table segment differ between hosts, so they are read from a second handshake
  // on the same host. It uses the silent value 0xA55A, so the console check at the end of the test
  // still holds.
  const host::HandshakeResult hs = h().handshake(0xA55A);
  char want[160];
  std::snprintf(want, sizeof want,
                "t.w7: (start) Entry 0xA55A -> 0x%04X  driverCode=13  tableOffset=0x0073  tableSegment=0x%04X  "
                "deviceInfo=2",
                hs.size, hs.block.tableSegment);
  EXPECT_EQ(first, want);
  EXPECT_EQ(second, "t.w7:1: GetWorkBuffer -> 0x0000:0x0000");
  EXPECT_EQ(third, "t.w7:2: Call 48");
  EXPECT_EQ(fourth, "t.w7:3: SetColor 7");
  EXPECT_TRUE(h().console().empty());
}

TEST_P(ScriptRun, RawCallsPassExactlyTheirWords) {
  // Slot 8 (SetColor) looks at the low byte only (a colour above 15 would
  // be ignored); slot 18 ignores its words.
  const RunOutcome out = run(
      "pattern checker\n"
      "Call 18 0xFFFF 0 0x8000\n"
      "expect pixels 0 0 1279 399 256000\n"
      "Call 8 0x0100\n"
      "GetColor\n"
      "expect result 0\n");
  // The count 256000 is half of the 512000 pixels, so the checker pattern came through slot 18
  // unchanged. The result 0 shows that 0x0100 was taken as colour 0; had the whole word counted,
  // it would have been ignored and the colour left at 15.
  EXPECT_EQ(out.exitStatus(), 0) << (out.failures.empty() ? "" : out.failures[0]);
}

TEST_P(ScriptRun, RawPointersHandTheDriverTheirWholeSegment) {
  // A string pointer into the BIOS data area (all zeros: an empty
  // string): the driver may read there, the call draws nothing.
  const RunOutcome out = run("OpenDisplay 1\nSetClipWindow 0 0 1279 399\nCall 37 0 0x0400 10 10\n");
  ASSERT_FALSE(out.error) << out.error->text();
  EXPECT_EQ(out.exitStatus(), 0);
}

TEST_P(ScriptRun, PlaceHandsTheNextCallExactlyItsBytes) {
  // "A" as a counted string at 0040:0010, outside the host's data block.
  const std::string draw = "OpenDisplay 1\nSetClipWindow 0 0 1279 399\nplace 0x40:0x10 x\"0141\"\n";
  // The first two words are segment and offset, the next two the position. The cell at x = 8 with
  // its bottom row at y = 20 covers (8,13) to (15,20), and the glyph of "A" has 20 set pixels.
  RunOutcome out = run(draw + "Call 37 0x40 0x10 8 20\nexpect pixels 8 13 15 20 20\n");
  ASSERT_FALSE(out.error) << out.error->text();
  EXPECT_EQ(out.exitStatus(), 0) << (out.failures.empty() ? "" : out.failures[0]);
  // The count byte one further on was not placed: a host that checks reads
  // fails the call.
  if (!h().guardsReads()) GTEST_SKIP() << "this host does not check reads";
  // With the pointer one byte further on, 0x41 is taken as the count. The first character would
  // then lie at 0x40:0x12, which is linear 0x412, the address the error has to name.
  out = run(draw + "Call 37 0x40 0x11 8 20\n");
  ASSERT_TRUE(out.error);
  EXPECT_NE(out.error->text().find("read linear 00412"), std::string::npos) << out.error->text();
}

TEST_P(ScriptRun, PlacedArgumentsAreFollowedByPadding) {
  // Each call places its data from the start of the host's data segment.
  auto placed = [&](std::size_t n) {
    std::vector<uint8_t> bytes;
    for (uint16_t i = 0; i < n; ++i) bytes.push_back(h().read8({h().hostDataSegment(), i}));
    return bytes;
  };
  std::vector<uint8_t> want = {0x03, 0x41, 0x42, 0x43};
  want.insert(want.end(), script::kPaddingBytes, 0xCC);
  ASSERT_EQ(run("BitmapText x\"03414243\" 0 100").exitStatus(), 0);
  EXPECT_EQ(placed(want.size()), want);

  // The bytes are placed as written: no NUL is added after 0x42, and the padding follows at once.
  ASSERT_EQ(run("BitmapTextC 10 x\"4142\" 0 0").exitStatus(), 0);
  std::vector<uint8_t> zstr = {0x41, 0x42};
  zstr.insert(zstr.end(), script::kPaddingBytes, 0xCC);
  EXPECT_EQ(placed(zstr.size()), zstr);
}

TEST_P(ScriptRun, EntryRunsTheHandshakeAgain) {
  // A first word of 0 is not the silent value, so the banner appears and 0x1234 becomes
  // deviceInfo. The `expect result 0` is meant to fail: its message is how the test gets to see
  // the result.
  const RunOutcome out = run("Entry 0 0x1234\nexpect deviceInfo 0x1234\nexpect result 0\n");
  ASSERT_EQ(out.failures.size(), 1u);
  EXPECT_EQ(h().console(), "WY-700 1280 x 400 monochrome display driver V4.02\r\n");
  // The result is the driver's size, as a fresh silent handshake reports it.
  char want[80];
  std::snprintf(want, sizeof want, "t.w7:3: expected result 0x0000, got 0x%04X", h().handshake(0xA55A).size);
  EXPECT_EQ(out.failures[0], want);
}

WY700_HOST_TESTS(ScriptRun);

// A host whose calls fail the way the image host reports a fault.
class FaultingHost final : public host::Host {
 public:
  std::string_view kind() const override { return "faulting"; }
  int calls = 0;

 protected:
  host::CallResult rawEntry(host::FarPtr) override { return {0x44D, 0}; }
  host::CallResult rawCall(int slot, std::span<const uint16_t>) override {
    // Counted before the throw, so the call that faults is included.
    ++calls;
    if (slot == 28) throw std::runtime_error("image host: DrawLine: the emulator faulted");
    return {};
  }
};

TEST(ScriptRunErrors, AFaultStopsTheRunWithItsLine) {
  FaultingHost host;
  std::ostringstream trace;
  const RunOutcome out = runOn(host, "SetOrMode\nexpect fb 0 1\n\nDrawLine 0 0 1 1\nSetOrMode\n", trace);
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->text(), "t.w7:4: image host: DrawLine: the emulator faulted");
  EXPECT_EQ(out.exitStatus(), 2);
  EXPECT_EQ(out.failures.size(), 1u);  // kept, but the error decides the status
  // The two calls are the first SetOrMode and the DrawLine that threw.
  EXPECT_EQ(host.calls, 2);             // nothing after the fault ran
}

}  // namespace
}  // namespace wy700::testing

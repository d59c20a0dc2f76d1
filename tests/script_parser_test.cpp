// The call-script parser: what each argument becomes, and a message with
// the right line for every fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/script/script.h"

namespace wy700::script {
namespace {

// The fixed name "t.w7" is what every expected message in this file begins with. The directory
// matters only to scripts that name other files.
ParseOutcome parse(std::string_view text, const std::string& directory = "") {
  return parseScript(text, "t.w7", directory);
}

// The one statement of a one-line script, which must parse.
Statement only(std::string_view text) {
  // The checks here are EXPECT and not ASSERT, since ASSERT can only be used in a function
  // returning void. Execution therefore goes on after a failure, and the return below must cope
  // with an empty statement list.
  ParseOutcome p = parse(text);
  EXPECT_TRUE(p.ok()) << (p.errors.empty() ? "" : p.errors[0].text());
  EXPECT_EQ(p.script.statements.size(), 1u);
  return p.script.statements.empty() ? Statement{} : p.script.statements[0];
}

// For lines that name a slot. std::get throws if the statement holds another kind of action, such
// as a RawCall or EntryCall, and GoogleTest reports that as a failure of the test.
SlotCall call(std::string_view text) { return std::get<SlotCall>(only(text).action); }

using Bytes = std::vector<uint8_t>;

// Signed and unsigned spellings share one 16-bit range, -32768 to 65535, and negative numbers are
// stored in two's complement: -1 and 65535 both become 0xFFFF, and -32768 becomes 0x8000. Hex
// digits may mix upper and lower case, and a decimal number may carry a plus sign.
TEST(ScriptParser, WordsTakeEverySpellingOfA16BitValue) {
  const SlotCall c = call("DrawLine -1 65535 0x7fFF -32768");
  ASSERT_EQ(c.slot, 28);
  ASSERT_EQ(c.args.size(), 4u);
  EXPECT_EQ(c.args[0].word, 0xFFFF);
  EXPECT_EQ(c.args[1].word, 0xFFFF);
  EXPECT_EQ(c.args[2].word, 0x7FFF);
  EXPECT_EQ(c.args[3].word, 0x8000);
  EXPECT_EQ(call("SetColor +12").args[0].word, 12);
}

TEST(ScriptParser, StringsBecomeTheBytesTheirKindAsksFor) {
  // A counted string gets its count byte; x"HEX" is taken as it stands.
  EXPECT_EQ(call("BitmapText \"Hi\" 1 2").args[0].bytes, (Bytes{2, 'H', 'i'}));
  // The first byte is 0 although another byte follows: the parser neither adds a count to x"HEX"
  // nor compares its first byte with the length. A script can thus pass a string whose count does
  // not match.
  EXPECT_EQ(call("StrokeText x\"00FF\" 0 0 1").args[0].bytes, (Bytes{0x00, 0xFF}));
  EXPECT_EQ(call("BitmapText x\"03 41 42 43\" 1 2").args[0].bytes, (Bytes{3, 0x41, 0x42, 0x43}));
  // An empty counted string is still one byte long, the count 0.
  EXPECT_EQ(call("BitmapText \"\" 1 2").args[0].bytes, (Bytes{0}));
  // A NUL-terminated string gets its NUL, x"HEX" none.
  const SlotCall c = call("BitmapTextC 5 \"ab\" 1 2");
  EXPECT_EQ(c.args[0].word, 5);
  EXPECT_EQ(c.args[1].bytes, (Bytes{'a', 'b', 0}));
  EXPECT_EQ(call("BitmapTextC 5 x\"4142\" 1 2").args[1].bytes, (Bytes{0x41, 0x42}));
}

TEST(ScriptParser, EscapesAndCommentsInsideStrings) {
  // The count is of decoded bytes, not of characters in the script: eight escapes give 8. The \0
  // in the middle is an ordinary byte and does not end the string. The raw literal keeps the C++
  // compiler from resolving the escapes before the parser sees them.
  EXPECT_EQ(call(R"(BitmapText "\\\"\n\r\t\0\x7f\xC1" 1 2)").args[0].bytes,
            (Bytes{8, '\\', '"', '\n', '\r', '\t', 0, 0x7F, 0xC1}));
  // Inside quotes # is text; outside it starts a comment, which must not be taken for further
  // arguments.
  EXPECT_EQ(call("BitmapText \"a#b\" 1 2 # a comment").args[0].bytes, (Bytes{3, 'a', '#', 'b'}));
}

TEST(ScriptParser, PointListsAreTheCountThenLittleEndianPairs) {
  // Three pairs are written but the count says 2, to show that the two are independent. The pairs
  // may hold blanks, signs and hex numbers.
  const SlotCall c = call("DrawDots 2 (100,40) ( 5 , -1 ) (0x10,0)");
  ASSERT_EQ(c.args.size(), 1u);
  EXPECT_EQ(c.args[0].kind, host::ArgKind::Points);
  EXPECT_EQ(c.args[0].word, 2);  // the count as written, not the number of pairs
  // Each pair takes four bytes, x before y and the low byte first: (100,40) is 100, 0, 40, 0, and
  // the -1 becomes 0xFF, 0xFF. All three pairs are kept, 12 bytes, whatever the count is.
  EXPECT_EQ(c.args[0].bytes, (Bytes{100, 0, 40, 0, 5, 0, 0xFF, 0xFF, 0x10, 0, 0, 0}));
}

// The parser adds the out arguments itself, at their place in the slot's argument list.
// OpenDisplay 2 has one written number but three arguments, and the 2 lands at index 1, behind the
// Out16. Code that indexes args must therefore count the out arguments too.
TEST(ScriptParser, OutArgumentsAreNotWrittenInTheScript) {
  const SlotCall open = call("OpenDisplay 2");
  ASSERT_EQ(open.args.size(), 3u);
  EXPECT_EQ(open.args[0].kind, host::ArgKind::Out16);
  EXPECT_EQ(open.args[1].word, 2);
  EXPECT_EQ(open.args[2].kind, host::ArgKind::Out8);
  EXPECT_EQ(call("CopyRows 395 10").args[2].kind, host::ArgKind::OutRows);
  EXPECT_EQ(call("GetDeviceExtent").args.size(), 2u);
}

TEST(ScriptParser, BitmapFilesAreReadRelativeToTheScript) {
  const auto dir = std::filesystem::temp_directory_path() / "wy700_parser_bitmap";
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, which flushes the three bytes before parse reads the
    // file.
    std::ofstream out(dir / "arrow.bin", std::ios::binary);
    out << "\x80\xC0\xE0";
  }
  const ParseOutcome p = parse("DrawBitmap @arrow.bin 3 1 0 0 0 0 0", dir.string());
  ASSERT_TRUE(p.ok()) << p.errors[0].text();
  EXPECT_EQ(std::get<SlotCall>(p.script.statements[0].action).args[0].bytes, (Bytes{0x80, 0xC0, 0xE0}));
  // Bytes written in the script need no directory, so the helper with the empty one will do.
  EXPECT_EQ(call("DrawBitmap x\"FF00\" 2 1 0 0 7 1 0").args[0].bytes, (Bytes{0xFF, 0x00}));
  std::filesystem::remove_all(dir);
}

// Three ways to make a call: by slot name, with Call and a slot number, and with Entry. Call keeps
// bare 16-bit words, so -2 becomes 0xFFFE, and its word list may be empty. The second number of
// Entry may be left out and is then 0.
TEST(ScriptParser, SlotNamesEntryAndRawCalls) {
  EXPECT_EQ(call("SetXorMode").slot, 46);
  const RawCall raw = std::get<RawCall>(only("Call 48").action);
  EXPECT_EQ(raw.slot, 48);
  EXPECT_TRUE(raw.words.empty());
  EXPECT_EQ(std::get<RawCall>(only("Call 28 1 -2 0x8000 65535").action).words,
            (std::vector<uint16_t>{1, 0xFFFE, 0x8000, 0xFFFF}));
  const EntryCall e = std::get<EntryCall>(only("Entry 0xA55B").action);
  EXPECT_EQ(e.magic, 0xA55B);
  EXPECT_EQ(e.deviceInfo, 0);
  EXPECT_EQ(std::get<EntryCall>(only("Entry 0 77").action).deviceInfo, 77);
}

// What an expectation may say depends on the call before it, so the parser has to remember the
// last call while it reads. The same words "expect result" become a Size, a FarPointer or a Byte
// here. The handshake counts as the call before the first line.
TEST(ScriptParser, ExpectationsKnowTheLastCallsResult) {
  const ParseOutcome p = parse(
      "expect result 0x44D\n"  // the handshake at the start
      "GetWorkBuffer\n"
      "expect result 0x9ABC:16\n"
      "GetColor\n"
      "expect result 255\n"
      "OpenDisplay 1\n"
      "fill 0 10 1\n"  // not a call: the expectation still refers to OpenDisplay
      "expect status 8\n"
      "expect bufferSegment 0x9000\n");
  ASSERT_TRUE(p.ok()) << p.errors[0].text();
  // Every line gives one statement, so the index is the line number less one: st[7] is "expect
  // status 8" and st[8] is "expect bufferSegment 0x9000".
  const auto& st = p.script.statements;
  EXPECT_EQ(std::get<ExpectResult>(st[0].action).kind, ResultKind::Size);
  const ExpectResult far = std::get<ExpectResult>(st[2].action);
  EXPECT_EQ(far.kind, ResultKind::FarPointer);
  // The two halves of SEG:OFF are read as separate numbers, each decimal or hexadecimal: 0x9ABC:16
  // has the offset 16, not 0x16.
  EXPECT_EQ(far.segment, 0x9ABC);
  EXPECT_EQ(far.value, 16);
  EXPECT_EQ(std::get<ExpectResult>(st[4].action).kind, ResultKind::Byte);
  EXPECT_EQ(std::get<ExpectReported>(st[7].action).value, 8);
  // The flag marks a value one byte wide. It goes with the limit of 255 for status in the error
  // table, while bufferSegment takes a full word.
  EXPECT_TRUE(std::get<ExpectReported>(st[7].action).name.byte);
  EXPECT_EQ(std::get<ExpectReported>(st[8].action).value, 0x9000);
}

TEST(ScriptParser, BlankLinesCommentsAndLineEndings) {
  // The text opens with a UTF-8 byte order mark, mixes CRLF with plain LF, and has no newline
  // after its last line. None of these may end up in a statement or shift the line numbers.
  const ParseOutcome p = parse("\xEF\xBB\xBF# heading\r\n\r\n   \nCloseDisplay   # close\r\n  SetOrMode");
  ASSERT_TRUE(p.ok()) << p.errors[0].text();
  ASSERT_EQ(p.script.statements.size(), 2u);
  EXPECT_EQ(p.script.statements[0].line, 4);
  EXPECT_EQ(p.script.statements[0].source, "CloseDisplay");
  EXPECT_EQ(p.script.statements[1].line, 5);
}

struct ErrorCase {
  const char* script;
  int line;
  const char* message;  // the whole message after "t.w7:LINE: "
};

class ScriptParserErrors : public ::testing::TestWithParam<ErrorCase> {};

// Only the first error is compared, with its whole text, so any change to the wording of a message
// has to be made in the table too.
TEST_P(ScriptParserErrors, SayWhatIsWrongOnWhichLine) {
  const ErrorCase& c = GetParam();
  const ParseOutcome p = parse(c.script);
  ASSERT_FALSE(p.ok()) << c.script;
  EXPECT_EQ(p.errors[0].text(), "t.w7:" + std::to_string(c.line) + ": " + c.message);
}

// Names are case-sensitive, and a near miss gets a suggestion, swapped letters included
// (DrawLien). Some limits depend on the other arguments. For fill, 63990 + 20 = 64010 runs past
// 64000. In "expect pixels 10 0 5 0 1" X2 may not be below X1, hence "10 to 1279", and the
// rectangle 0 0 1 1 has 2 x 2 pixels, so N is at most 4. Raw calls are checked against the slot's
// number of words, but they never have a result or reported values to expect.
const ErrorCase kErrorCases[] = {
    // Operations
    {"drawline 0 0 1 1", 1, "unknown operation 'drawline'; did you mean DrawLine?"},
    {"\n\nFrobnicate", 3, "unknown operation 'Frobnicate' (a slot name such as DrawLine, or Entry, Call, expect, fill, place, pattern, pause, save, include)"},
    {"Expect pixel 0 0 1", 1, "unknown operation 'Expect'; did you mean expect?"},
    {"DrawTrac 0 0 9 9 3 1", 1, "unknown operation 'DrawTrac'; did you mean DrawTrace?"},
    {"SetClipWindw 0 0 9 9", 1, "unknown operation 'SetClipWindw'; did you mean SetClipWindow?"},
    {"DrawLien 0 0 1 1", 1, "unknown operation 'DrawLien'; did you mean DrawLine?"},
    {"Fil 0 1 2", 1, "unknown operation 'Fil'; did you mean fill?"},
    {"expect pixle 0 0 1", 1, "unknown expectation 'pixle'; did you mean expect pixel?"},
    {"expect bufferSegmnt 0", 1, "unknown expectation 'bufferSegmnt'; did you mean expect bufferSegment?"},
    {"InvertRct 0 0 1 1", 1, "unknown operation 'InvertRct'; did you mean InvertRect?"},
    {"\"DrawLine\" 1 2 3 4", 1, "a line starts with an operation name, not \"DrawLine\""},
    {"place 0x40 x\"00\"", 1, "place needs an address SEG:OFF, not 0x40; write: place SEG:OFF x\"HEX\""},
    {"place 0x40:0x10000 x\"00\"", 1, "OFF of place: 0x10000 is out of range (0 to 65535)"},
    {"place 0x40:0 \"A\"", 1, "place needs the bytes as x\"HEX\", not \"A\""},
    // Argument counts
    {"DrawLine 0 0 1", 1, "y2 is missing; write: DrawLine x1 y1 x2 y2"},
    {"DrawLine 0 0 1 2 3", 1, "too many arguments (3...); write: DrawLine x1 y1 x2 y2"},
    {"OpenDisplay 1 0x1234 0x10", 1, "too many arguments (0x1234...); write: OpenDisplay maxZoom"},
    {"CloseDisplay 1", 1, "too many arguments (1...); write: CloseDisplay"},
    // Words
    {"DrawLine 0 0 65536 1", 1, "x2 of DrawLine: 65536 is out of range (-32768 to 65535)"},
    {"DrawLine 0 -32769 0 1", 1, "y1 of DrawLine: -32769 is out of range (-32768 to 65535)"},
    {"DrawLine 0 0 abc 1", 1, "x2 of DrawLine: 'abc' is not a number (decimal, or hexadecimal as 0x1F)"},
    {"DrawLine 0 0 0x 1", 1, "x2 of DrawLine: '0x' is not a number (decimal, or hexadecimal as 0x1F)"},
    {"DrawLine 0 0 -0x10 1", 1, "x2 of DrawLine: '-0x10' is not a number (a sign goes only before a decimal number)"},
    {"DrawLine 0 0 \"1\" 1", 1, "x2 of DrawLine must be a number, not \"1\""},
    // Strings
    {"BitmapText \"abc 1 2", 1, "unterminated string (a '\"' is missing)"},
    {"BitmapText \"a\\q\" 1 2", 1, "unknown escape \\q in a string (known: \\\\ \\\" \\n \\r \\t \\0 \\xHH)"},
    {"BitmapText \"\\x4\" 1 2", 1, "\\x needs two hex digits, as in \\x41"},
    {"BitmapText x\"123\" 1 2", 1, "x\"123\" has an odd number of hex digits (two per byte)"},
    {"BitmapText x\"12G3\" 1 2", 1, "'G' is not a hex digit in x\"...\""},
    {"BitmapText \"ab\"1 2", 1, "missing blank after \"ab\""},
    {"BitmapText\"ab\" 1 2", 1, "missing blank before \" after 'BitmapText'"},
    {"BitmapText 12 1 2", 1, "text of BitmapText must be \"text\" or x\"HEX\", not 12"},
    {"StrokeTextC 5 @file 1 2 3", 1, "text of StrokeTextC must be \"text\" or x\"HEX\", not @file"},
    // Points and bitmaps
    {"DrawDots 3", 1, "the point list needs at least the base point (x,y); write: DrawDots count (x,y)..."},
    {"DrawDots", 1, "count is missing; write: DrawDots count (x,y)..."},
    {"DrawDots 1 (1,2", 1, "unclosed '(' of a point pair"},
    {"DrawDots 1 (1 2)", 1, "a point is written (x,y), not (1 2)"},
    {"DrawDots 1 (1,2,3)", 1, "a point is written (x,y), not (1,2,3)"},
    {"DrawDots 1 (1,70000)", 1, "point (1,70000): 70000 is out of range (-32768 to 65535)"},
    {"DrawDots 1 (1,2) 5", 1, "too many arguments (5...); write: DrawDots count (x,y)..."},
    {"DrawBitmap \"ab\" 1 1 0 0 0 0 0", 1, "bitmap of DrawBitmap must be x\"HEX\" or @FILE, not \"ab\""},
    {"DrawBitmap @no-such-file 1 1 0 0 0 0 0", 1, "cannot read bitmap file 'no-such-file': No such file or directory"},
    // Entry and Call
    {"Entry", 1, "too few arguments; write: Entry MAGIC [DEVICEINFO]"},
    {"Entry 1 2 3", 1, "too many arguments; write: Entry MAGIC [DEVICEINFO]"},
    {"Call", 1, "too few arguments; write: Call SLOT word..."},
    {"Call 52", 1, "SLOT of Call: 52 is out of range (0 to 51)"},
    {"Call 28 1 2 3", 1, "slot 28 (DrawLine) takes 4 words, not 3"},
    {"Call 1 0", 1, "slot 1 (CloseDisplay) takes 0 words, not 1"},
    // Tool statements
    {"fill 63990 20 1", 1, "fill 63990 20 runs past the frame buffer's 64000 bytes"},
    {"fill 0 1 256", 1, "VALUE of fill: 256 is out of range (0 to 255)"},
    {"fill 0 1", 1, "too few arguments; write: fill OFFSET COUNT VALUE"},
    {"pause", 1, "too few arguments; write: pause SECONDS"},
    {"pause 3601", 1, "SECONDS of pause: 3601 is out of range (0 to 3600)"},
    {"pattern dots", 1, "unknown pattern dots (zeros, ones or checker)"},
    // Expectations
    {"expect", 1, "expect what? (pixel, pixels, fb, result, image, console or a reported value)"},
    {"expect pixel 1280 0 1", 1, "X of expect pixel: 1280 is out of range (0 to 1279)"},
    {"expect pixel 0 0 2", 1, "the pixel value: 2 is out of range (0 to 1)"},
    {"expect pixel 0 0", 1, "too few arguments; write: expect pixel X Y 0|1"},
    {"expect pixels 10 0 5 0 1", 1, "X2 of expect pixels: 5 is out of range (10 to 1279)"},
    {"expect pixels 0 0 1 1 5", 1, "N of expect pixels: 5 is out of range (0 to 4)"},
    {"expect fb 64000 0", 1, "OFFSET of expect fb: 64000 is out of range (0 to 63999)"},
    {"DrawLine 0 0 1 1\nexpect result 0", 2, "the last call (DrawLine on line 1) returns no result"},
    {"Call 28 0 0 1 1\nexpect result 0", 2, "the last call (Call 28 on line 1) returns no result"},
    {"GetWorkBuffer\nexpect result 0x9000", 2, "the result of GetWorkBuffer on line 1 is a far pointer, written SEG:OFF (as 0x9BC0:0)"},
    {"GetWorkBuffer\nexpect result 0x9000:x", 2, "OFF: 'x' is not a number (decimal, or hexadecimal as 0x1F)"},
    {"GetColor\nexpect result 256", 2, "the result (a byte): 256 is out of range (0 to 255)"},
    {"expect status 0", 1, "the last call (the handshake at the start) reports no status"},
    {"DrawLine 0 0 1 1\nexpect maxX 1279", 2, "the last call (DrawLine on line 1) reports no maxX"},
    {"Call 0 1 2 3 4 5\nexpect status 0", 2, "the last call (Call 0 on line 1) reports no status"},
    {"OpenDisplay 1\nexpect status 256", 2, "status (a byte): 256 is out of range (0 to 255)"},
    {"OpenDisplay 1\nexpect colour 1", 2, "unknown expectation 'colour' (pixel, pixels, fb, result, image, console, bufferSegment, status, maxX, maxY, offset, segment, rowBytes, driverCode, tableOffset, tableSegment, deviceInfo)"},
    {"expect image", 1, "too few arguments; write: expect image FILE.png"},
    {"expect image missing.png", 1, "expect image: cannot read missing.png: No such file or directory"},
    {"expect console hello", 1, "expect console needs \"text\" or x\"HEX\", not hello"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptParserErrors, ::testing::ValuesIn(kErrorCases));

TEST(ScriptParser, EveryFaultyLineIsReportedAndNothingIsKept) {
  const ParseOutcome p = parse("DrawLine 0 0 1 1\nDrawLine 0 0\nCloseDisplay\nfill 0\nSetOrMode");
  ASSERT_EQ(p.errors.size(), 2u);
  EXPECT_EQ(p.errors[0].line, 2);
  EXPECT_EQ(p.errors[1].line, 4);
  EXPECT_FALSE(p.ok());
}

TEST(ScriptParser, AnUnreadableScriptIsAnErrorWithoutALine) {
  const ParseOutcome p = parseScriptFile("/no/such/dir/script.w7");
  ASSERT_EQ(p.errors.size(), 1u);
  // The message goes straight from the path to the text, with no line number between, because no
  // line was ever read.
  EXPECT_EQ(p.errors[0].text(), "/no/such/dir/script.w7: cannot read the script: No such file or directory");
}

TEST(ScriptParser, ACallMustFitInTheHostsDataSegment) {
  std::string points = "DrawDots 1";
  // A pair takes four bytes, so 16,400 pairs are 65,600 bytes, just over the 65,536 of a segment.
  // The count in the script is 1, so it is the bytes written, not the count, that make the call
  // too large.
  for (int i = 0; i < 16400; ++i) points += " (1,1)";
  const ParseOutcome p = parse(points);
  ASSERT_FALSE(p.ok());
  // Only the part of the message that states the reason is looked for; the wording around it may
  // change without breaking the test.
  EXPECT_NE(p.errors[0].message.find("does not fit in the host's 64 KB data segment"), std::string::npos)
      << p.errors[0].message;
}

}  // namespace
}  // namespace wy700::script

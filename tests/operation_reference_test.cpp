// The operation reference (driver/core/slot_help.def): it covers every slot
// of the catalogue with exactly its arguments, its examples run on every
// host and draw where it says they draw, and docs/operations.md is what it
// generates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/slot_catalog.h"
#include "tests/host_test.h"
#include "tools/script/operation_reference.h"
#include "tools/script/runner.h"

namespace wy700::testing {
namespace {

using script::HelpItem;

// Ends each line with a newline, so an empty list gives "" and a list with entries never does. The
// tests compare against "" and so get the full list of problems in the failure message.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(OperationReference, CoversEverySlotWithExactlyItsArguments) {
  EXPECT_EQ(joined(script::referenceProblems(script::helpItems())), "");
  // One entry per operation; SetXorMode's covers both of its slots.
  std::size_t slots = 0;
  // Adds up slots, not entries: SetXorMode is one entry but adds 2, for slots 46 and 48.
  for (const script::OperationHelp& op : script::operationReference()) slots += op.slots.size();
  EXPECT_EQ(slots, host::slotCatalog().size());
  EXPECT_EQ(script::findOperation("SetXorMode")->slots, (std::vector<int>{46, 48}));
}

// Spoils a copy of the table in six ways, three by leaving items out and three by adding them, and
// expects one message for each.
TEST(OperationReference, ATableThatDriftsFromTheCatalogueIsCaught) {
  std::vector<HelpItem> items;
  for (const HelpItem& i : script::helpItems()) {
    if (i.name == "MoveTo") continue;                                       // an operation left out
    if (i.name == "DrawLine" && i.key == "y2") continue;                    // an argument left out
    // Drops only the Example item. FillRect's other items stay, so the message is about the
    // example and not a missing entry.
    if (i.name == "FillRect" && i.kind == HelpItem::Kind::Example) continue;  // no example
    items.push_back(i);
  }
  items.push_back({HelpItem::Kind::Arg, "DrawArc", "radius", "renamed in the table only"});
  items.push_back({HelpItem::Kind::Op, "DrawCircle", "", "no such slot"});
  // The real GetZoom item was copied by the loop above, so this one makes the count 2.
  items.push_back({HelpItem::Kind::Op, "GetZoom", "", "entered twice"});
  const std::string problems = joined(script::referenceProblems(items));
  // Each message is looked for as a substring, so the order of the problems and any further ones
  // don't matter.
  for (const char* want : {"MoveTo (slot 30): no entry", "DrawLine: argument y2 is not described",
                           "FillRect: no example", "DrawArc: argument radius is not in slots.def",
                           "DrawCircle: no slot of this name in slots.def", "GetZoom: 2 entries"})
    EXPECT_NE(problems.find(want), std::string::npos) << want << " not in:\n" << problems;
}

// The parameter is the host kind that screenAfter passes to makeHost. The fixture holds no state,
// as each run builds its own host.
class OperationExamples : public ::testing::TestWithParam<std::string> {};

// Runs `lines` as a script on a fresh host and returns its screen.
std::vector<uint8_t> screenAfter(const std::string& kind, const std::vector<std::string_view>& lines,
                                 const std::string& what) {
  std::string text;
  for (std::string_view l : lines) text += std::string(l) + "\n";
  const script::ParseOutcome p = script::parseScript(text, what, "");
  EXPECT_TRUE(p.ok()) << what << ": " << (p.errors.empty() ? "" : p.errors[0].text());
  // EXPECT_TRUE records the failure but does not return, so this keeps a script that failed to
  // parse from being run.
  if (!p.ok()) return {};
  auto host = host::makeHost(kind);
  const script::RunOutcome out = script::runScript(p.script, *host);
  // The message prefers the run's error, then the first failure, and is empty if there is neither.
  EXPECT_EQ(out.exitStatus(), 0) << what << ": "
                                 << (out.error ? out.error->text() : out.failures.empty() ? "" : out.failures[0]);
  const auto fb = host->frameBuffer();
  // Copies the pixels out, because the host is local to this call.
  return {fb.begin(), fb.end()};
}

// Runs each operation's set-up alone and then again with the example added, each time on a new
// host, so a difference between the two screens comes from the example.
TEST_P(OperationExamples, RunAndDrawWhereTheySayTheyDraw) {
  for (const script::OperationHelp& op : script::operationReference()) {
    std::vector<std::string_view> setUp = script::examplePrelude();
    // The operation's own preparation follows the common prelude. RestoreRegion, for one, needs a
    // SaveRegion before it.
    setUp.insert(setUp.end(), op.after.begin(), op.after.end());
    std::vector<std::string_view> whole = setUp;
    whole.push_back(op.example);
    const std::string what = std::string(op.name) + " example";
    const std::vector<uint8_t> before = screenAfter(GetParam(), setUp, what + " set-up");
    const std::vector<uint8_t> after = screenAfter(GetParam(), whole, what);
    // The example calls the operation it documents.
    EXPECT_EQ(op.example.substr(0, op.name.size()), op.name);
    // Checked one way only: an entry with empty draws may still change pixels without failing
    // here.
    if (!op.draws.empty()) EXPECT_NE(before, after) << what << " changes no pixel";
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, OperationExamples, ::testing::ValuesIn(testHostKinds()));

TEST(OperationReference, DocsOperationsMdIsTheGeneratedReference) {
  // Binary mode prevents newline translation, so the comparison is byte for byte.
  std::ifstream in(WY700_DOCS_DIR "/operations.md", std::ios::binary);
  // ASSERT stops the test here, so a missing file isn't also reported as a difference from the
  // table.
  ASSERT_TRUE(in) << "docs/operations.md is missing: run make docs";
  std::stringstream committed;
  committed << in.rdbuf();
  EXPECT_EQ(committed.str(), script::operationsMarkdown())
      << "docs/operations.md differs from the table: run make docs";
}

TEST(OperationReference, HelpTextShowsEveryPartOfAnEntry) {
  const std::string text = script::helpText(*script::findOperation("RestoreRegion"));
  for (const char* want : {"RestoreRegion    (slot 50)", "Result\n", "Draws\n", "At the edges\n",
                           "Example (after FillRect 100 100 299 199, SaveRegion 100 100 299 199, "
                           "ClearRect 100 100 299 199)\n  RestoreRegion\n"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " not in:\n" << text;
  const std::string bitmap = script::helpText(*script::findOperation("DrawBitmap"));
  // rfind with position 0 can match only at the start, so this checks that the help text opens
  // with the signature.
  EXPECT_EQ(bitmap.rfind("DrawBitmap x\"HEX\"|@FILE height rowBytes deltaX deltaY srcMaxX srcMaxY mode", 0), 0u);
  EXPECT_NE(bitmap.find("  mode      word: 0 as it is"), std::string::npos) << bitmap;
}

}  // namespace
}  // namespace wy700::testing

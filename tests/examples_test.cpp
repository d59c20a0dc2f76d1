// Every example script runs on every host, keeps its own expectations and
// draws exactly its expected picture examples/NAME.png.
#include <algorithm>
#include <filesystem>

#include "tests/host_test.h"
#include "tests/script_files.h"
#include "tools/png_writer.h"
#include "tools/script/runner.h"

#ifndef WY700_EXAMPLES_DIR
#error "WY700_EXAMPLES_DIR must name the examples directory"
#endif

namespace wy700::testing {
namespace {

namespace fs = std::filesystem;

// The tuple holds the host kind first and the example name second, the order in which Combine
// passes its two lists below.
class ExampleTest : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(ExampleTest, DrawsItsExpectedPicture) {
  const auto& [kind, name] = GetParam();
  const fs::path dir(WY700_EXAMPLES_DIR);
  const std::string scriptPath = (dir / (name + ".w7")).string();
  const std::string picturePath = (dir / (name + ".png")).string();

  const script::ParseOutcome parsed = script::parseScriptFile(scriptPath);
  ASSERT_TRUE(parsed.ok()) << parsed.errors[0].text();
  ASSERT_TRUE(fs::exists(picturePath))
      << picturePath << " is missing: generate it with `make examples` (or: wy700 run examples/" << name
      << ".w7 -o examples/" << name << ".png) and check the picture before committing it";
  std::string error;
  const auto expected = tools::readScreenPng(picturePath, error);
  ASSERT_TRUE(expected) << error;

  auto host = host::makeHost(kind);
  // A script error ends the test here, while failed expectations are only recorded, so the picture
  // is still compared and one run shows both kinds of trouble.
  const script::RunOutcome out = script::runScript(parsed.script, *host);
  ASSERT_FALSE(out.error) << out.error->text();
  for (const std::string& f : out.failures) ADD_FAILURE() << f;

  const auto fb = host->frameBuffer();
  int differing = 0, firstX = -1, firstY = -1;
  // Pixels are counted row after row with no padding between rows, eight to a byte and the
  // leftmost in the top bit: pixel 10 is mask 0x20 of byte 1.
  for (int i = 0; i < tools::kScreenWidth * tools::kScreenHeight; ++i) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (i % 8));
    if ((fb[i / 8] & mask) == ((*expected)[i / 8] & mask)) continue;
    // The old count is tested, so the position is stored for the first difference alone while the
    // loop goes on to count the rest.
    if (differing++ == 0) {
      firstX = i % tools::kScreenWidth;
      firstY = i / tools::kScreenWidth;
    }
  }
  EXPECT_EQ(differing, 0) << name << " on the " << kind << " host differs from " << picturePath << " in "
                          << differing << " pixels, the first at (" << firstX << "," << firstY
                          << "); if the driver's drawing changed on purpose, regenerate with `make examples`";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest,
                         ::testing::Combine(::testing::ValuesIn(testHostKinds()),
                                            ::testing::ValuesIn(scriptNames(WY700_EXAMPLES_DIR))),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores here, and each
                           // name must be unique: "a-b" on "native" becomes "a_b_native", so two
                           // scripts whose names differ only in punctuation would clash.
                           std::string n = std::get<1>(info.param) + "_" + std::get<0>(info.param);
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
// With no scripts found the suite has no instances, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExampleTest);

}  // namespace
}  // namespace wy700::testing

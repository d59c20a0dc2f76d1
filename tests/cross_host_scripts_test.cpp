// The cross-host scripts (tests/cross_host/*.w7) on the native build and on
// the DOS image: after every call the same results, host data, console,
// BIOS mode and frame buffer. tests/dosbox/ runs the same scripts under
// DOSBox against the native build.
#ifdef WY700_HAVE_IMAGE

#include <algorithm>
#include <filesystem>

#include "host/dosbox/player.h"
#include "tests/host_test.h"
#include "tests/script_files.h"
#include "tools/script/dosbox_runner.h"

#ifndef WY700_CROSS_HOST_DIR
#error "WY700_CROSS_HOST_DIR must name the cross-host scripts"
#endif

namespace wy700::testing {
namespace {

namespace fs = std::filesystem;

// Each script name becomes one test: the script is parsed and compiled into a job once, and that
// job is played first on a fresh native host and then on a fresh image host. Each play yields a
// log, and the two logs are compared call by call, then by their whole console text and their
// screens. The test is skipped unless both host kinds are selected.
class CrossHostScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CrossHostScriptTest, NativeAndImageAgreeAfterEveryCall) {
  const std::vector<std::string> kinds = testHostKinds();
  if (std::count(kinds.begin(), kinds.end(), "native") == 0 || std::count(kinds.begin(), kinds.end(), "image") == 0)
    GTEST_SKIP() << "needs the native and the image host";
  const script::ParseOutcome parsed = script::parseScriptFile((fs::path(WY700_CROSS_HOST_DIR) / (GetParam() + ".w7")).string());
  ASSERT_TRUE(parsed.ok()) << parsed.errors[0].text();
  const script::DosboxCompiled compiled = script::compileForDosbox(parsed.script, true);
  dosbox::JobLog native, image;
  {
    // Each host lives only inside its own braces, so the native one is gone before the image one
    // is made and only the logs outlive them.
    auto h = host::makeHost("native");
    native = dosbox::playJob(compiled.job, *h);
  }
  {
    auto h = host::makeHost("image");
    image = dosbox::playJob(compiled.job, *h);
  }
  // This has to stop the test on a mismatch, because the loop below indexes both record lists with
  // the same k.
  ASSERT_EQ(native.calls.size(), image.calls.size());
  std::size_t k = 0;
  // A job holds other operations besides calls. Only a CallOp has a record, so k advances only
  // past those and stays in step with the logs.
  for (const dosbox::Op& op : compiled.job.ops) {
    const auto* call = std::get_if<dosbox::CallOp>(&op);
    if (call == nullptr) continue;
    SCOPED_TRACE("call " + std::to_string(k) + ", target " + std::to_string(call->target));
    const dosbox::CallRecord& n = native.calls[k];
    const dosbox::CallRecord& i = image.calls[k++];
    const script::ResultKind kind =
        call->target == dosbox::kEntryTarget ? script::ResultKind::Size : script::resultKind(call->target);
    // Registers are compared only as far as the result kind gives them meaning: the low byte of AX
    // for Byte, nothing for None, all of AX otherwise, and DX as well for a far pointer.
    if (kind == script::ResultKind::Byte) EXPECT_EQ(n.ax & 0xFF, i.ax & 0xFF);
    else if (kind != script::ResultKind::None) EXPECT_EQ(n.ax, i.ax);
    if (kind == script::ResultKind::FarPointer) EXPECT_EQ(n.dx, i.dx);
    EXPECT_EQ(n.data, i.data);
    EXPECT_EQ(n.consoleBytes, i.consoleBytes);
    EXPECT_EQ(n.biosMode, i.biosMode);
  }
  EXPECT_EQ(native.console, image.console);
  ASSERT_EQ(native.screens.size(), image.screens.size());
  for (std::size_t s = 0; s < native.screens.size(); ++s)
    EXPECT_TRUE(native.screens[s] == image.screens[s]) << "screen after call " << s;
}

INSTANTIATE_TEST_SUITE_P(Scripts, CrossHostScriptTest, ::testing::ValuesIn(scriptNames(WY700_CROSS_HOST_DIR)),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace wy700::testing

#endif  // WY700_HAVE_IMAGE

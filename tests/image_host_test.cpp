// The image host itself: loading errors, the convention checks after every
// call, the instruction budget, the interrupt flag, stack use and
// instruction counting.
#ifdef WY700_HAVE_IMAGE

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/image_host.h"
#include "host/slot_catalog.h"
#include "shell/banner.h"
#include "tests/host_test.h"

namespace wy700::testing {
namespace {

namespace L = host::image_layout;

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file in the temporary directory, removed again when done with.
struct TempFile {
  TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
      // The process id keeps concurrent runs of the suite apart.
      : path(::testing::TempDir() + "wy700_" + std::to_string(getpid()) + "_" + name) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { std::remove(path.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path;
};

std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

class ImageHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto kinds = testHostKinds();
    if (std::find(kinds.begin(), kinds.end(), "image") == kinds.end()) GTEST_SKIP() << "image host not selected";
    file_ = readFile(host::defaultImagePath());
    ASSERT_GT(file_.size(), 0x20u);
  }
  std::size_t moduleStart() const { return (file_[8] | (file_[9] << 8)) * 16u; }
  uint16_t moduleWord(std::size_t at) const {
    return static_cast<uint16_t>(file_[moduleStart() + at] | (file_[moduleStart() + at + 1] << 8));
  }
  // A copy of the image with `bytes` written at `at` within the entry stub
  // of `slot` (mov bx, imm16 / call common / lret imm16).
  std::vector<uint8_t> patchedStub(int slot, std::size_t at, const std::vector<uint8_t>& bytes) const {
    std::vector<uint8_t> copy = file_;
    const std::size_t stub = moduleStart() + moduleWord(L::kDispatchTable + 2 * slot);
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(stub + at));
    return copy;
  }
  std::vector<uint8_t> file_;
};

TEST_F(ImageHostTest, AMissingImageIsReportedWithItsPath) {
  const std::string path = ::testing::TempDir() + "no_such_dir/WY700.DRV";
  const std::string error = failureOf([&] { host::makeHost("image", path); });
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(ImageHostTest, GarbledImagesAreReportedWithTheReason) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> garble;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", [](auto& f) { f.clear(); }, "too short for an MZ header"},
      {"signature", [](auto& f) { f[0] = 'Z'; f[1] = 'M'; }, "no 'MZ' signature"},
      {"truncated", [](auto& f) { f.resize(f.size() / 2); }, "truncated"},
      {"relocation", [](auto& f) { f[0x1C] = 0xFF; f[0x1D] = 0xFF; f[0x1E] = 0xFF; f[0x1F] = 0x0F; },
       "points outside the load module"},
      {"header", [](auto& f) { f[8] = 0xFF; f[9] = 0x7F; }, "garbled header size"},
      {"jump", [](auto& f) { f[(f[8] | f[9] << 8) * 16u] = 0x90; }, "no near jump at offset 0"},
      {"data area", [](auto& f) { f[(f[8] | f[9] << 8) * 16u + 0xE7] = 0xFF; }, "garbled start of the data area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> copy = file_;
    c.garble(copy);
    const TempFile file(std::string("garbled_") + c.name, copy);
    const std::string error = failureOf([&] { host::makeHost("image", file.path); });
    EXPECT_NE(error.find(file.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(ImageHostTest, ACallPastTheInstructionBudgetFailsInsteadOfHanging) {
  host::ImageHost h(host::defaultImagePath());
  h.handshake();
  h.setInstructionBudget(200);  // far fewer than clearing the frame buffer takes
  const host::FarPtr seg = h.cell(2), status = h.cell(1);
  const std::string error =
      failureOf([&] { h.call("OpenDisplay", {seg.segment, seg.offset, 1, status.segment, status.offset}); });
  EXPECT_NE(error.find("OpenDisplay (slot 0)"), std::string::npos) << error;
  EXPECT_NE(error.find("did not return within 200 instructions"), std::string::npos) << error;
}

// Each patch breaks one rule of the calling convention in a copy of the
// image; the host must name the slot and what was broken.
TEST_F(ImageHostTest, BrokenConventionsAreCaughtAfterTheCall) {
  struct Case {
    const char* name;
    int slot;
    std::size_t at;  // within the stub
    std::vector<uint8_t> bytes;
    const char* expected;
  };
  const int getColor = 7, setColor = 8;
  const Case cases[] = {
      // lret $2 -> lret $0: one argument word left on the host's stack
      {"sp", setColor, 7, {0x00}, "SP 0400 -> 03FE"},
      // the call into the driver replaced by a register load
      {"si", getColor, 3, {0xBE, 0x34, 0x12}, "ESI 51515151 -> 51511234"},
      {"di", getColor, 3, {0xBF, 0x34, 0x12}, "EDI D1D1D1D1 -> D1D11234"},
      {"bp", getColor, 3, {0xBD, 0x34, 0x12}, "EBP B0B0B0B0 -> B0B01234"},
      {"ds", getColor, 3, {0x8E, 0xDB, 0x90}, "DS"},
      {"es", getColor, 3, {0x8E, 0xC3, 0x90}, "ES E5E5 -> 0007"},
      {"ud2", getColor, 3, {0x0F, 0x0B, 0x90}, "the emulator stopped"},
      {"int16", getColor, 3, {0xCD, 0x16, 0x90}, "unexpected interrupt 16h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file(std::string("convention_") + c.name, patchedStub(c.slot, c.at, c.bytes));
    host::ImageHost h(file.path);
    const std::string error = failureOf([&] { h.call(c.slot, std::vector<uint16_t>(c.slot == setColor ? 1 : 0, 0)); });
    EXPECT_NE(error.find(host::slotCatalog()[c.slot].name), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(ImageHostTest, TheInterruptFlagIsReadBackAfterEveryCall) {
  host::ImageHost h(host::defaultImagePath());
  h.machine().interruptsEnabled = false;
  h.call("GetColor", {});
  EXPECT_FALSE(h.machine().interruptsEnabled) << "a call that leaves the flag alone";
  EXPECT_TRUE(h.machine().interruptLog.empty());
  h.call("SetXorMode", {});
  EXPECT_TRUE(h.machine().interruptsEnabled) << "SetXorMode enables interrupts on return";
  EXPECT_EQ(h.machine().interruptLog,
            (std::vector<pc::InterruptEvent>{pc::InterruptEvent::Masked, pc::InterruptEvent::Enabled}));
}

// Every slot with valid arguments, after opening the display: how much of
// the host's stack and of its own stack the driver needs.
TEST_F(ImageHostTest, EveryCallNeedsTwoBytesOfHostStackBeyondItsReturnAddress) {
  host::ImageHost h(host::defaultImagePath());
  h.handshake(0xA55B);
  EXPECT_EQ(h.lastHostStackBytes(), 2u);
  const host::FarPtr seg = h.cell(2), status = h.cell(1);
  h.call("OpenDisplay", {seg.segment, seg.offset, 2, status.segment, status.offset});
  h.call("SetClipWindow", {0, 0, 1279, 399});
  const host::FarPtr scratch = h.cell(64, 0);
  for (const host::SlotDescription& slot : host::slotCatalog()) {
    SCOPED_TRACE(std::string(slot.name));
    std::vector<uint16_t> words;
    for (const host::ArgDescription& arg : slot.args) {
      if (arg.words == 1) {
        words.push_back(slot.name == "SetZoom" ? 2 : 20);
        continue;
      }
      if (arg.kind == host::ArgKind::Points) words.push_back(4);
      words.push_back(scratch.segment);
      words.push_back(scratch.offset);
    }
    EXPECT_NO_THROW(h.call(slot.number, words));
    EXPECT_EQ(h.lastHostStackBytes(), 2u);
  }
  EXPECT_EQ(h.maxHostStackBytes(), 2u);
  EXPECT_LT(h.maxDriverStackBytes(), h.driverStackBytes() / 2)
      << "the driver stack should keep room for interrupt handlers";
  ::testing::Test::RecordProperty("driverStackBytesUsed", static_cast<int>(h.maxDriverStackBytes()));
}

TEST_F(ImageHostTest, InstructionsAreCountedOnRequest) {
  host::ImageHost h(host::defaultImagePath());
  h.call("GetColor", {});
  EXPECT_EQ(h.lastInstructionCount(), 0u) << "not counting by default";
  h.countInstructions(true);
  h.call("GetColor", {});
  const uint64_t getColor = h.lastInstructionCount();
  EXPECT_GT(getColor, 20u);
  EXPECT_LT(getColor, 200u);
  h.call("GetColor", {});
  EXPECT_EQ(h.lastInstructionCount(), getColor) << "the same call costs the same";
  h.call("SetXorMode", {});
  EXPECT_NE(h.lastInstructionCount(), getColor);
  h.countInstructions(false);
  h.call("GetColor", {});
  EXPECT_EQ(h.lastInstructionCount(), 0u);
}

TEST_F(ImageHostTest, RunAsAProgramTheImagePrintsItsBannerAndExitsWithAnError) {
  host::ImageHost h(host::defaultImagePath());
  EXPECT_EQ(h.runAsProgram(), 1);
  EXPECT_EQ(h.console(), std::string(WY700_BANNER_TEXT) + "\r\n");
  EXPECT_TRUE(h.machine().dos.log().empty()) << "no memory was touched";
}

TEST_F(ImageHostTest, SeveralImageHostsRunSideBySide) {
  host::ImageHost a(host::defaultImagePath());
  host::ImageHost b(host::defaultImagePath());
  a.call("SetColor", {0});
  EXPECT_EQ(a.call("GetColor", {}).ax & 0xFF, 0);
  EXPECT_EQ(b.call("GetColor", {}).ax & 0xFF, 15);
}

}  // namespace
}  // namespace wy700::testing

#endif  // WY700_HAVE_IMAGE

// How the DOSBox host fails: no DOSBox, a DOSBox that hangs or records
// nothing, a log cut short, an image with a tail, a driver whose relocation
// was not applied, and calls that break the calling convention. None of
// these may hang or pass.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/dosbox/session.h"
#include "host/image_host.h"
#include "tools/script/dosbox_runner.h"

namespace wy700::testing {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "wy700-dosbox-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void writeText(const fs::path& path, const std::string& text, bool executable = false) {
  writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
  if (executable) chmod(path.c_str(), 0755);
}
std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

script::Script parse(const std::string& text) {
  script::ParseOutcome p = script::parseScript(text, "test.w7", ".");
  if (!p.ok()) throw std::runtime_error(p.errors[0].text());
  return p.script;
}

// Runs one script in a session with these options.
script::DosboxRun runOne(const std::string& text, const dosbox::SessionOptions& options) {
  const script::Script s = parse(text);
  const script::Script* scripts[] = {&s};
  std::vector<script::DosboxRun> runs = script::runScriptsOnDosbox(scripts, options);
  return std::move(runs[0]);
}

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

constexpr const char* kSimpleScript = "OpenDisplay 1\nDrawLine 0 0 100 100\nGetZoom\n";

TEST(DosboxSession, ADosboxThatIsMissingIsAnError) {
  dosbox::SessionOptions o = dosbox::defaultSessionOptions();
  o.dosbox = "/nonexistent/dosbox";
  const std::string e = errorOf([&] { runOne(kSimpleScript, o); });
  EXPECT_NE(e.find("cannot start DOSBox"), std::string::npos) << e;
  EXPECT_NE(e.find("dosbox"), std::string::npos) << e;
}

TEST(DosboxSession, ADosboxThatRecordsNothingIsAnError) {
  TempDir dir;
  writeText(dir / "dosbox", "#!/bin/sh\necho 'no video' >&2\nexit 0\n", true);
  dosbox::SessionOptions o = dosbox::defaultSessionOptions();
  o.dosbox = (dir / "dosbox").string();
  const std::string e = errorOf([&] { runOne(kSimpleScript, o); });
  EXPECT_NE(e.find("recorded nothing"), std::string::npos) << e;
  EXPECT_NE(e.find("no video"), std::string::npos) << "DOSBox's own words are passed on: " << e;
}

TEST(DosboxSession, AnImageWithATailIsRefused) {
  TempDir dir;
  std::vector<uint8_t> image = readFile(host::defaultImagePath());
  image.insert(image.end(), 7, 0x90);
  writeFile(dir / "TAIL.DRV", image);
  dosbox::SessionOptions o = dosbox::defaultSessionOptions();
  o.image = (dir / "TAIL.DRV").string();
  const std::string e = errorOf([&] { runOne(kSimpleScript, o); });
  EXPECT_NE(e.find("7 bytes follow its load module"), std::string::npos) << e;
}

// A log that stops after the handshake, as DOSBox leaves one when it dies:
// the run ends with an error at the first call without a result.
TEST(DosboxSession, ALogCutShortStopsTheRunWithTheReason) {
  TempDir dir;
  const host::MzImage image = host::readMzImage(host::defaultImagePath());
  const uint16_t driver = 0x2000, data = 0x1000;
  std::vector<uint8_t> log;
  auto put16 = [&](uint16_t v) {
    log.push_back(static_cast<uint8_t>(v));
    log.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint16_t descriptionOffset = static_cast<uint16_t>(image.module[3] | image.module[4] << 8);
  const uint16_t descriptionSegment = static_cast<uint16_t>(image.module[5] | image.module[6] << 8);
  log.push_back(dosbox::kRecordLoad);
  for (uint16_t w : {uint16_t{0}, uint16_t{0}, driver, data, descriptionOffset,
                     static_cast<uint16_t>(driver + descriptionSegment)})
    put16(w);
  log.insert(log.end(), image.module.begin() + descriptionOffset,
             image.module.begin() + descriptionOffset + dosbox::kDescriptionBytes);
  log.push_back(dosbox::kRecordCall);
  for (uint16_t w : {uint16_t{0x061D}, uint16_t{0}, uint16_t{0}}) put16(w);
  log.push_back(0x13);
  for (uint16_t w : {uint16_t{0}, uint16_t{0}, uint16_t{10}}) put16(w);
  for (uint16_t w : {uint16_t{13}, uint16_t{0x73}, driver, uint16_t{0xA55A}, uint16_t{2}}) put16(w);
  writeFile(dir / "LOG.BIN", log);
  writeText(dir / "dosbox", "#!/bin/sh\ncp '" + (dir / "LOG.BIN").string() + "' drive/LOG.BIN\nexit 3\n", true);
  dosbox::SessionOptions o = dosbox::defaultSessionOptions();
  o.dosbox = (dir / "dosbox").string();
  const script::DosboxRun run = runOne(kSimpleScript, o);
  ASSERT_TRUE(run.outcome.error);
  EXPECT_EQ(run.outcome.error->line, 1);
  EXPECT_NE(run.outcome.error->message.find("no result recorded"), std::string::npos) << run.outcome.error->text();
  EXPECT_NE(run.outcome.error->message.find("DOSBox exited with status 3"), std::string::npos)
      << run.outcome.error->text();
}

// ---- a tiny driver of our own, to see the host program's checks at work

// An MZ image with the fixed places a host checks, a handshake, and slots
// that break the convention: GetColor (7) sets DF, GetZoom (9) changes ESI,
// SetColor (8) changes the upper half of EDI, SetZoom (10) never returns;
// every other slot returns
// without removing arguments (which breaks SP for IgnoredCall, slot 18).
std::vector<uint8_t> testImage(bool relocated) {
  std::vector<uint8_t> m(0x300, 0);
  auto at = [&](std::size_t off, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), m.begin() + static_cast<std::ptrdiff_t>(off));
  };
  auto put16 = [&](std::size_t off, uint16_t v) { at(off, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
  at(0x00, {0xE9, 0xFD, 0x00});  // jmp 0x100
  put16(0x03, 0x0150);           // the description, segment 0 until relocated
  at(0x07, {'T', 'E', 'S', 'T', 0x0D, 0x0A, '$'});
  for (int slot = 0; slot < 52; ++slot) put16(0x73 + 2 * slot, 0x0140);
  put16(0x73 + 2 * 7, 0x0130);
  put16(0x73 + 2 * 8, 0x0170);
  put16(0x73 + 2 * 9, 0x0120);
  put16(0x73 + 2 * 10, 0x0180);
  at(0xDB, {0xFA, 0xCB});
  at(0xDE, {0xFB, 0xCB});
  put16(0xE2, 0x0200);
  put16(0xE4, 0x0300);
  // push bp; mov bp,sp; push ds; lds bx,[bp+6]; mov word [bx],13;
  // mov word [bx+2],0x73; mov [bx+4],cs; pop ds; pop bp; mov ax,0x30; cld; retf 4
  at(0x100, {0x55, 0x89, 0xE5, 0x1E, 0xC5, 0x5E, 0x06, 0xC7, 0x07, 0x0D, 0x00, 0xC7, 0x47, 0x02, 0x73,
             0x00, 0x8C, 0x4F, 0x04, 0x1F, 0x5D, 0xB8, 0x30, 0x00, 0xFC, 0xCA, 0x04, 0x00});
  at(0x120, {0x66, 0xBE, 0x78, 0x56, 0x34, 0x12, 0xFC, 0xCB});  // mov esi,0x12345678; cld; retf
  at(0x130, {0xFD, 0xCB});                                        // std; retf
  at(0x140, {0xFC, 0xCB});                                        // cld; retf
  at(0x150, {'T', 'e', 's', 't', ' ', 'd', 'e', 'v', 'i', 'c', 'e', 0});
  at(0x180, {0xEB, 0xFE});  // jmp $
  at(0x170, {0x66, 0x81, 0xF7, 0x00, 0x00, 0x01, 0x00, 0xFC, 0xCA, 0x02, 0x00});  // xor edi,0x10000; cld; retf 2

  std::vector<uint8_t> file(32 + m.size(), 0);
  const std::size_t bytes = file.size();
  auto h16 = [&](std::size_t off, uint16_t v) {
    file[off] = static_cast<uint8_t>(v);
    file[off + 1] = static_cast<uint8_t>(v >> 8);
  };
  file[0] = 'M';
  file[1] = 'Z';
  h16(0x02, static_cast<uint16_t>(bytes % 512));
  h16(0x04, static_cast<uint16_t>((bytes + 511) / 512));
  h16(0x06, relocated ? 1 : 0);
  h16(0x08, 2);
  h16(0x0C, 0xFFFF);
  h16(0x10, 0x0300);
  h16(0x18, 0x1C);
  h16(0x1C, 5);  // the relocation: the description's segment word
  std::copy(m.begin(), m.end(), file.begin() + 32);
  return file;
}

TEST(DosboxSession, CallsThatBreakTheConventionAreCaughtRegisterByRegister) {
  TempDir dir;
  writeFile(dir / "TEST.DRV", testImage(true));
  dosbox::SessionOptions o = dosbox::defaultSessionOptions();
  o.image = (dir / "TEST.DRV").string();
  const char* texts[] = {"GetZoom\n", "GetColor\n", "SetColor 1\n", "IgnoredCall 1 2 3\n", "GetWorkBuffer\nEntry 0xA55B\n"};
  std::vector<script::Script> scripts;
  for (const char* t : texts) scripts.push_back(parse(t));
  std::vector<const script::Script*> pointers;
  for (const auto& s : scripts) pointers.push_back(&s);
  const std::vector<script::DosboxRun> runs = script::runScriptsOnDosbox(pointers, o);
  const char* broken[] = {"calling convention broken: ESI", "calling convention broken: DF",
                          "calling convention broken: EDI", "calling convention broken: SP", nullptr};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    if (broken[i] == nullptr) {
      EXPECT_FALSE(runs[i].outcome.error) << runs[i].outcome.error->text();
      EXPECT_TRUE(runs[i].outcome.failures.empty()) << runs[i].outcome.failures[0];
      continue;
    }
    ASSERT_TRUE(runs[i].outcome.error);
    EXPECT_EQ(runs[i].outcome.error->line, 1);
    EXPECT_NE(runs[i].outcome.error->message.find(broken[i]), std::string::npos) << runs[i].outcome.error->text();
  }
}

TEST(DosboxSession, AnUnappliedRelocationIsReportedThoughNothingDrawnShowsIt) {
  TempDir dir;
  writeFile(dir / "NOREL.DRV", testImage(false));
  dosbox::SessionOptions o = dosbox::defaultSessionOptions();
  o.image = (dir / "NOREL.DRV").string();
  const script::DosboxRun run = runOne("GetWorkBuffer\n", o);
  ASSERT_TRUE(run.outcome.error);
  EXPECT_NE(run.outcome.error->message.find("relocation was not applied"), std::string::npos)
      << run.outcome.error->text();
}

}  // namespace
}  // namespace wy700::testing

namespace wy700::testing {
namespace {

// A driver call that never returns hangs DOSBox, which then ignores the
// polite signal: it is killed at the time limit, and the records committed
// before the hang still count.
TEST(DosboxSession, ACallThatHangsIsStoppedAndTheRecordsBeforeItStand) {
  TempDir dir;
  writeFile(dir / "TEST.DRV", testImage(true));
  dosbox::SessionOptions o = dosbox::defaultSessionOptions();
  o.image = (dir / "TEST.DRV").string();
  o.timeoutSeconds = 4;
  const auto start = std::chrono::steady_clock::now();
  const script::DosboxRun run = runOne("GetWorkBuffer\nSetZoom 2\nGetZoom\n", o);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ASSERT_TRUE(run.outcome.error);
  EXPECT_EQ(run.outcome.error->line, 2) << run.outcome.error->text();
  EXPECT_NE(run.outcome.error->message.find("SetZoom (slot 10): no result recorded"), std::string::npos)
      << run.outcome.error->text();
  EXPECT_NE(run.outcome.error->message.find("did not finish within 4 s"), std::string::npos)
      << run.outcome.error->text();
}

}  // namespace
}  // namespace wy700::testing

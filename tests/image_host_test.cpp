// The image host itself: loading errors, the convention checks after every
// call, the real-mode access check of every instruction, the instruction
// budget, the interrupt flag, stack use and instruction counting.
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
  // A copy of the image whose GetColor slot runs `code` instead: the code is
  // appended to the load module and the slot's table entry points at it.
  std::vector<uint8_t> withPlantedGetColor(const std::vector<uint8_t>& code) const {
    std::vector<uint8_t> copy = file_;
    copy.resize((copy.size() + 15) & ~std::size_t{15});
    const std::size_t at = copy.size() - moduleStart();
    copy.insert(copy.end(), code.begin(), code.end());
    auto put16 = [&](std::size_t offset, std::size_t value) {
      copy[offset] = static_cast<uint8_t>(value);
      copy[offset + 1] = static_cast<uint8_t>(value >> 8);
    };
    put16(0x02, copy.size() % 512);
    put16(0x04, (copy.size() + 511) / 512);
    put16(moduleStart() + L::kDispatchTable + 2 * kGetColor, at);
    return copy;
  }
  static constexpr int kGetColor = 7;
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
  // Both slots' stubs hold the tail of their argument count: mov bx, handler
  // (0-2); mov cx, words (3-5); call common_entry (6-8); lret 2n (9-11).
  const int closeDisplay = 1, setColor = 8;
  const Case cases[] = {
      // lret $2 -> lret $0: one argument word left on the host's stack
      {"sp", setColor, 10, {0x00}, "SP 0400 -> 03FE"},
      // the call into the driver replaced by a register load
      {"si", closeDisplay, 6, {0xBE, 0x34, 0x12}, "ESI 51515151 -> 51511234"},
      {"di", closeDisplay, 6, {0xBF, 0x34, 0x12}, "EDI D1D1D1D1 -> D1D11234"},
      {"bp", closeDisplay, 6, {0xBD, 0x34, 0x12}, "EBP B0B0B0B0 -> B0B01234"},
      {"ds", closeDisplay, 6, {0x8E, 0xDB, 0x90}, "DS"},
      {"es", closeDisplay, 6, {0x8E, 0xC3, 0x90}, "ES E5E5 -> "},  // ES = BX, the handler
      {"ud2", closeDisplay, 6, {0x0F, 0x0B, 0x90}, "the emulator stopped"},
      {"int16", closeDisplay, 6, {0xCD, 0x16, 0x90}, "unexpected interrupt 16h"},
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

// Code planted in place of GetColor (DS is the host's 64 KB data block on
// entry). Accesses a 386 in real mode faults on must stop the call with the
// instruction, its disassembly and the offending offset; legal 16-bit wraps
// must run and return.
TEST_F(ImageHostTest, AccessesPastARealModeSegmentLimitAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    const char* expected;
  };
  const Case cases[] = {
      {"32-bit offset past FFFF",
       {0x66, 0xBB, 0x00, 0x00, 0x01, 0x00,  // mov ebx, 0x10000
        0x67, 0x8A, 0x03,                    // mov al, [ebx]
        0xCB},
       "(mov al, byte ptr [ebx]) reads 1 byte at DS:00010000, past the real-mode segment limit FFFF"},
      {"negative 32-bit table index",
       {0x66, 0xBB, 0x00, 0xFF, 0xFF, 0xFF,              // mov ebx, -0x100
        0x67, 0x8B, 0x04, 0x5D, 0x00, 0x01, 0x00, 0x00,  // mov ax, [ebx*2 + 0x100]
        0xCB},
       "reads 2 bytes at DS:FFFFFF00, past"},
      {"word at FFFF",
       {0xBB, 0xFF, 0xFF,  // mov bx, 0xFFFF
        0x8B, 0x07,        // mov ax, [bx]
        0xCB},
       "(mov ax, word ptr [bx]) reads 2 bytes at DS:FFFF, past"},
      {"push straddling SS:FFFF",
       {0xBC, 0x01, 0x00,  // mov sp, 1
        0x50,              // push ax
        0xCB},
       "(push ax) writes 2 bytes at SS:FFFF, past"},
      {"dword push at SP 2",
       {0xBC, 0x02, 0x00,  // mov sp, 2
        0x66, 0x50,        // push eax
        0xCB},
       "(push eax) writes 4 bytes at SS:FFFE, past"},
      {"pop at SS:FFFF",
       {0xBC, 0xFF, 0xFF,  // mov sp, 0xFFFF
        0x58,              // pop ax
        0xCB},
       "(pop ax) reads 2 bytes at SS:FFFF, past"},
      {"32-bit string store running past the end",
       {0x1E, 0x07, 0xFC,                    // push ds; pop es; cld
        0x66, 0xBF, 0xF0, 0xFF, 0x00, 0x00,  // mov edi, 0xFFF0
        0x66, 0xB9, 0x08, 0x00, 0x00, 0x00,  // mov ecx, 8
        0xF3, 0x67, 0x66, 0xAB,              // rep stosd [edi]: the fifth element lies at 0x10000
        0xCB},
       "writes 4 bytes at ES:00010000, past"},
      {"16-bit string store straddling FFFF",
       {0x1E, 0x07, 0xFC,  // push ds; pop es; cld
        0xBF, 0xF1, 0xFF,  // mov di, 0xFFF1
        0xB9, 0x08, 0x00,  // mov cx, 8
        0xF3, 0xAB,        // rep stosw: the eighth element straddles
        0xCB},
       "(rep stosw word ptr es:[di], ax) writes 2 bytes at ES:FFFF, past"},
      {"xlat past FFFF",
       {0x66, 0xBB, 0xFF, 0xFF, 0x00, 0x00,  // mov ebx, 0xFFFF
        0xB0, 0x01,                          // mov al, 1
        0x67, 0xD7,                          // xlatb with [ebx + al]
        0xCB},
       "reads 1 byte at DS:00010000, past"},
      {"far-pointer load at FFFE",
       {0xC4, 0x1E, 0xFE, 0xFF,  // les bx, [0xFFFE]
        0xCB},
       "reads 4 bytes at DS:FFFE, past"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file("planted", withPlantedGetColor(c.code));
    host::ImageHost h(file.path);
    const std::string error = failureOf([&] { h.call("GetColor", {}); });
    EXPECT_NE(error.find("GetColor (slot 7): the instruction at "), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(ImageHostTest, AStringStoreIsStoppedAtTheFirstElementPastTheLimit) {
  const TempFile file("planted", withPlantedGetColor({
                                     0x1E, 0x07, 0xFC,                    // push ds; pop es; cld
                                     0x66, 0xBF, 0xF0, 0xFF, 0x00, 0x00,  // mov edi, 0xFFF0
                                     0x66, 0xB9, 0x08, 0x00, 0x00, 0x00,  // mov ecx, 8
                                     0xF3, 0x67, 0x66, 0xAB,              // rep stosd [edi]
                                     0xCB,
                                 }));
  host::ImageHost h(file.path);
  const uint8_t* memory = h.machine().memory.data();
  const uint32_t end = pc::linear(h.hostDataSegment(), 0) + 0x10000;
  const std::vector<uint8_t> beyond(memory + end, memory + end + 4);
  const std::string error = failureOf([&] { h.call("GetColor", {}); });
  EXPECT_NE(error.find("at ES:00010000"), std::string::npos) << error;
  // As on a 386: the four elements below the limit are stored (EAX holds
  // 0x9C9C9C9C), the fifth is not.
  for (uint32_t a = end - 16; a < end; ++a) EXPECT_EQ(memory[a], 0x9C) << a;
  EXPECT_EQ(std::vector<uint8_t>(memory + end, memory + end + 4), beyond);
}

// Long rep stos and rep movs (the image host may run them in one step):
// every element as the 386 stores it, the registers where it leaves them,
// and the instruction counted once per element and once more for the
// final step with a count of 0, as when the emulator steps them.
TEST_F(ImageHostTest, LongStringRunsStoreAndMoveAsTheProcessorDoes) {
  // Saves ES, ESI, EDI; ES = DS (the host's data block); runs `body`;
  // returns DI in AX and SI in DX; restores.
  auto planted = [&](const std::vector<uint8_t>& body) {
    std::vector<uint8_t> code = {0x06, 0x66, 0x56, 0x66, 0x57, 0x1E, 0x07};  // push es, esi, edi, ds; pop es
    code.insert(code.end(), body.begin(), body.end());
    const std::vector<uint8_t> tail = {0x89, 0xF8, 0x89, 0xF2, 0x66, 0x5F, 0x66, 0x5E, 0x07, 0xFC, 0xCB};
    code.insert(code.end(), tail.begin(), tail.end());  // mov ax, di; mov dx, si; pop edi, esi, es; cld; retf
    return withPlantedGetColor(code);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    uint16_t di, si;
    uint64_t instructions;
    std::function<void(const uint8_t*)> expectMemory;  // the host's data block
  };
  const Case cases[] = {
      {"100 words forward",
       {0xBF, 0x00, 0x01,  // mov di, 0x100
        0xB9, 0x64, 0x00,  // mov cx, 100
        0xB8, 0x34, 0x12,  // mov ax, 0x1234
        0xFC, 0xF3, 0xAB}, // cld; rep stosw
       0x01C8, 0x5151, 5 + 4 + 101 + 7,
       [](const uint8_t* m) {
         for (int i = 0; i < 200; i += 2) ASSERT_TRUE(m[0x100 + i] == 0x34 && m[0x101 + i] == 0x12) << i;
         EXPECT_EQ(m[0x1C8], 0x00);
       }},
      {"40 bytes backward",
       {0xBF, 0x00, 0x03,  // mov di, 0x300
        0xB9, 0x28, 0x00,  // mov cx, 40
        0xB0, 0x77,        // mov al, 0x77
        0xFD, 0xF3, 0xAA}, // std; rep stosb
       0x02D8, 0x5151, 5 + 4 + 41 + 7,
       [](const uint8_t* m) {
         for (int a = 0x2D9; a <= 0x300; ++a) ASSERT_EQ(m[a], 0x77) << a;
         EXPECT_EQ(m[0x2D8], 0x00);
         EXPECT_EQ(m[0x301], 0x00);
       }},
      {"an overlapping byte move repeats its first byte",
       {0xBE, 0x00, 0x04,  // mov si, 0x400
        0xBF, 0x01, 0x04,  // mov di, 0x401
        0xB9, 0x40, 0x00,  // mov cx, 64
        0xFC, 0xF3, 0xA4}, // cld; rep movsb
       0x0441, 0x0440, 5 + 4 + 65 + 7,
       [](const uint8_t* m) {
         for (int a = 0x400; a <= 0x440; ++a) ASSERT_EQ(m[a], 0x5A) << a;
         EXPECT_EQ(m[0x441], 0x00);
       }},
      {"32 dwords with 32-bit addresses",
       {0x66, 0xBE, 0x00, 0x10, 0x00, 0x00,  // mov esi, 0x1000
        0x66, 0xBF, 0x00, 0x20, 0x00, 0x00,  // mov edi, 0x2000
        0x66, 0xB9, 0x20, 0x00, 0x00, 0x00,  // mov ecx, 32
        0xFC, 0xF3, 0x67, 0x66, 0xA5},       // cld; rep movsd [esi] -> [edi]
       0x2080, 0x1080, 5 + 4 + 33 + 7,
       [](const uint8_t* m) {
         for (int i = 0; i < 128; ++i) ASSERT_EQ(m[0x2000 + i], static_cast<uint8_t>(i)) << i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file("planted", planted(c.body));
    host::ImageHost h(file.path);
    std::vector<uint8_t> zeros(0x3000, 0);
    h.placeAt(0, zeros);
    h.placeAt(0x400, std::vector<uint8_t>{0x5A});
    std::vector<uint8_t> counting(128);
    for (int i = 0; i < 128; ++i) counting[i] = static_cast<uint8_t>(i);
    h.placeAt(0x1000, counting);
    h.countInstructions(true);
    const host::CallResult r = h.call("GetColor", {});
    EXPECT_EQ(r.ax, c.di);
    EXPECT_EQ(r.dx, c.si);
    EXPECT_EQ(h.lastInstructionCount(), c.instructions);
    c.expectMemory(h.machine().memory.data() + pc::linear(h.hostDataSegment(), 0));
  }
}

// A long run that reaches past the limit, reads memory it was not handed or
// overwrites code about to run is stepped element by element as before.
TEST_F(ImageHostTest, LongStringRunsAreCheckedElementByElement) {
  {
    SCOPED_TRACE("256 dwords from FF00: the 65th lies at 10000");
    const TempFile file("planted", withPlantedGetColor({
                                       0x1E, 0x07, 0xFC,                    // push ds; pop es; cld
                                       0x66, 0xBF, 0x00, 0xFF, 0x00, 0x00,  // mov edi, 0xFF00
                                       0x66, 0xB9, 0x00, 0x01, 0x00, 0x00,  // mov ecx, 256
                                       0xF3, 0x67, 0x66, 0xAB,              // rep stosd [edi]
                                       0xCB,
                                   }));
    host::ImageHost h(file.path);
    const uint8_t* memory = h.machine().memory.data();
    const uint32_t end = pc::linear(h.hostDataSegment(), 0) + 0x10000;
    const std::vector<uint8_t> beyond(memory + end, memory + end + 4);
    const std::string error = failureOf([&] { h.call("GetColor", {}); });
    EXPECT_NE(error.find("writes 4 bytes at ES:00010000, past the real-mode segment limit"), std::string::npos) << error;
    for (uint32_t a = end - 256; a < end; ++a) ASSERT_EQ(memory[a], 0x9C) << a;
    EXPECT_EQ(std::vector<uint8_t>(memory + end, memory + end + 4), beyond);
  }
  {
    SCOPED_TRACE("64 bytes moved from free memory");
    const TempFile file("planted", withPlantedGetColor({
                                       0x06, 0x1E, 0x1E, 0x07,        // push es; push ds; push ds; pop es
                                       0xB8, 0x00, 0x90, 0x8E, 0xD8,  // mov ax, 0x9000; mov ds, ax
                                       0x31, 0xF6, 0x31, 0xFF,        // xor si, si; xor di, di
                                       0xB9, 0x40, 0x00,              // mov cx, 64
                                       0xFC, 0xF3, 0xA4,              // cld; rep movsb
                                       0x1F, 0x07, 0xCB,              // pop ds; pop es
                                   }));
    host::ImageHost h(file.path);
    h.placeAt(0, std::vector<uint8_t>(64, 0x11));
    const std::string error = failureOf([&] { h.call("GetColor", {}); });
    EXPECT_NE(error.find("(rep movsb byte ptr es:[di], byte ptr [si]) reads 1 byte at DS:0000, linear 90000, outside"),
              std::string::npos)
        << error;
    EXPECT_EQ(h.read8({h.hostDataSegment(), 0}), 0x11) << "nothing was moved";
  }
  {
    SCOPED_TRACE("32 bytes of int3 overwritten with nop, then run");
    std::vector<uint8_t> code = {
        0x06, 0x57, 0x0E, 0x07,  // push es; push di; push cs; pop es
        0xBF, 0x00, 0x00,        // mov di, TARGET (patched below)
        0xB9, 0x20, 0x00,        // mov cx, 32
        0xB0, 0x90, 0xFC,        // mov al, 0x90 (nop); cld
        0xF3, 0xAA,              // rep stosb
        0x5F, 0x07,              // pop di; pop es
    };
    const std::size_t target = code.size();
    code.insert(code.end(), 32, 0xCC);  // int3, unless overwritten
    code.push_back(0xCB);               // retf
    const std::size_t at = ((file_.size() + 15) & ~std::size_t{15}) - moduleStart();
    code[5] = static_cast<uint8_t>(at + target);
    code[6] = static_cast<uint8_t>((at + target) >> 8);
    const TempFile file("planted", withPlantedGetColor(code));
    host::ImageHost h(file.path);
    EXPECT_EQ(failureOf([&] { h.call("GetColor", {}); }), "(no error)");
    EXPECT_EQ(failureOf([&] { h.call("GetColor", {}); }), "(no error)") << "and again, with the code translated";
  }
}

TEST_F(ImageHostTest, SixteenBitWrapsWithinASegmentAreLegal) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
  };
  const Case cases[] = {
      {"offset wrapping to 0",
       {0xBB, 0xFF, 0xFF,  // mov bx, 0xFFFF
        0x8A, 0x47, 0x01,  // mov al, [bx + 1]: offset 0
        0xCB}},
      {"word at FFFE", {0xA1, 0xFE, 0xFF, 0xCB}},  // mov ax, [0xFFFE]
      {"negative 32-bit index landing inside",
       {0x66, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF,              // mov ebx, -1
        0x67, 0x8B, 0x04, 0x5D, 0x00, 0x01, 0x00, 0x00,  // mov ax, [ebx*2 + 0x100]: offset 0xFE
        0xCB}},
      {"push at SP 0 wrapping to SS:FFFE",
       {0x8C, 0xD2,  // mov dx, ss
        0x89, 0xE1,  // mov cx, sp
        0x8C, 0xD8,  // mov ax, ds
        0x8E, 0xD0,  // mov ss, ax
        0x31, 0xE4,  // xor sp, sp
        0x50, 0x58,  // push ax; pop ax
        0x8E, 0xD2,  // mov ss, dx
        0x89, 0xCC,  // mov sp, cx
        0xCB}},
      {"word string stores wrapping to offset 0",
       {0x06, 0x57, 0x1E, 0x07,  // push es; push di; push ds; pop es
        0xBF, 0xFC, 0xFF,        // mov di, 0xFFFC
        0xB9, 0x04, 0x00,        // mov cx, 4
        0xFC, 0xF3, 0xAB,        // cld; rep stosw: FFFC, FFFE, 0000, 0002
        0x5F, 0x07, 0xCB}},      // pop di; pop es
      {"backward byte string wrapping below 0",
       {0x06, 0x57, 0x1E, 0x07,  // push es; push di; push ds; pop es
        0xBF, 0x01, 0x00,        // mov di, 1
        0xB9, 0x04, 0x00,        // mov cx, 4
        0xFD, 0xF3, 0xAA, 0xFC,  // std; rep stosb: 0001, 0000, FFFF, FFFE; cld
        0x5F, 0x07, 0xCB}},      // pop di; pop es
      {"repeated string with a count of 0 at FFFF",
       {0x06, 0x57, 0x1E, 0x07,  // push es; push di; push ds; pop es
        0xBF, 0xFF, 0xFF,        // mov di, 0xFFFF
        0x31, 0xC9,              // xor cx, cx
        0xF3, 0xAB,              // rep stosw: no element
        0x5F, 0x07, 0xCB}},      // pop di; pop es
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file("planted", withPlantedGetColor(c.code));
    host::ImageHost h(file.path);
    EXPECT_NO_THROW(h.call("GetColor", {}));
  }
}

// Reads of memory the driver neither owns nor was handed are refused like
// accesses past a limit; its own memory, the screen and the host's data
// block may be read.
TEST_F(ImageHostTest, ReadsOutsideTheMemoryACallMayReadAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    const char* expected;  // empty: the read is allowed
  };
  const Case cases[] = {
      {"interrupt vectors",
       {0x31, 0xC0, 0x8E, 0xC0,  // xor ax, ax; mov es, ax
        0x26, 0xA0, 0x00, 0x00,  // mov al, es:[0]
        0xCB},
       "(mov al, byte ptr es:[0]) reads 1 byte at ES:0000, linear 00000, outside the memory it owns or was handed"},
      {"a word reaching past the frame buffer",
       {0xB8, 0x00, 0xA0, 0x8E, 0xC0,  // mov ax, 0xA000; mov es, ax
        0x26, 0xA1, 0xFF, 0xF9,        // mov ax, es:[63999]
        0xCB},
       "reads 2 bytes at ES:F9FF, linear AFA00, outside"},
      {"a pop from the BIOS data area",
       {0xB8, 0x40, 0x00, 0x8E, 0xD0,  // mov ax, 0x40; mov ss, ax
        0x31, 0xE4, 0x58,              // xor sp, sp; pop ax
        0xCB},
       "(pop ax) reads 2 bytes at SS:0000, linear 00400, outside"},
      {"a string source in free memory",
       {0xB8, 0x00, 0x90, 0x8E, 0xD8,  // mov ax, 0x9000; mov ds, ax
        0x31, 0xF6, 0xAC,              // xor si, si; lodsb
        0xCB},
       "(lodsb al, byte ptr [si]) reads 1 byte at DS:0000, linear 90000, outside"},
      {"the frame buffer's last word",
       {0x06, 0xB8, 0x00, 0xA0, 0x8E, 0xC0,  // push es; mov ax, 0xA000; mov es, ax
        0x26, 0xA1, 0xFE, 0xF9,              // mov ax, es:[63998]
        0x07, 0xCB},                         // pop es
       ""},
      {"the text buffers' last word",
       {0x06, 0xB8, 0x00, 0xB0, 0x8E, 0xC0,  // push es; mov ax, 0xB000; mov es, ax
        0x26, 0xA1, 0xFE, 0xFF,              // mov ax, es:[0xFFFE]
        0x07, 0xCB},                         // pop es
       ""},
      {"a word past the frame buffer right after a read inside it",
       {0xB8, 0x00, 0xA0, 0x8E, 0xC0,  // mov ax, 0xA000; mov es, ax
        0x26, 0xA0, 0x00, 0x00,        // mov al, es:[0]: the frame buffer, readable
        0x26, 0xA1, 0xFF, 0xF9,        // mov ax, es:[63999]: its last byte and one past it
        0xCB},
       "reads 2 bytes at ES:F9FF, linear AFA00, outside"},
      {"the driver's own code", {0x2E, 0xA0, 0x00, 0x00, 0xCB}, ""},  // mov al, cs:[0]
      {"the host's data block", {0xA0, 0xFF, 0xFF, 0xCB}, ""},        // mov al, [0xFFFF]
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file("planted", withPlantedGetColor(c.code));
    host::ImageHost h(file.path);
    const std::string error = failureOf([&] { h.call("GetColor", {}); });
    if (*c.expected == 0) {
      EXPECT_EQ(error, "(no error)");
    } else {
      EXPECT_NE(error.find("GetColor (slot 7): the instruction at "), std::string::npos) << error;
      EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
  }
}

// What a call may read follows the blocks it allocates and releases.
TEST_F(ImageHostTest, ABlockIsReadableFromItsAllocationToItsRelease) {
  const TempFile file("planted", withPlantedGetColor({
                                     0x06,                    // push es
                                     0xB4, 0x48, 0xBB, 0x01, 0x00, 0xCD, 0x21,  // allocate one paragraph
                                     0x8E, 0xC0,              // mov es, ax
                                     0x26, 0xA0, 0x00, 0x00,  // mov al, es:[0]: the block is ours
                                     0xB4, 0x49, 0xCD, 0x21,  // release it
                                     0x26, 0xA0, 0x00, 0x00,  // mov al, es:[0]: no longer
                                     0x07, 0xCB,
                                 }));
  host::ImageHost h(file.path);
  const std::string error = failureOf([&] { h.call("GetColor", {}); });
  EXPECT_NE(error.find("reads 1 byte at ES:0000"), std::string::npos) << error;
  EXPECT_NE(error.find("outside the memory it owns or was handed"), std::string::npos) << error;
  EXPECT_EQ(h.machine().dos.log().size(), 2u) << "the first read passed; the second, after the release, failed";
}

TEST_F(ImageHostTest, TheAccessCheckCanBeTurnedOff) {
  const TempFile file("planted", withPlantedGetColor({0xBB, 0xFF, 0xFF, 0x8B, 0x07, 0xCB}));  // mov ax, [0xFFFF]
  host::ImageHost h(file.path);
  EXPECT_TRUE(h.checkingMemoryAccesses());
  h.checkMemoryAccesses(false);
  EXPECT_NO_THROW(h.call("GetColor", {}));
  h.checkMemoryAccesses(true);
  EXPECT_THROW(h.call("GetColor", {}), std::runtime_error);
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

// Divisions and multiplications of every operand size and form are counted
// with the instructions, repeated ones each time they run.
TEST_F(ImageHostTest, DivisionsAndMultiplicationsAreCountedPerCall) {
  const TempFile file("planted", withPlantedGetColor({
                                     0xB8, 0x07, 0x00,        // mov ax, 7
                                     0xBB, 0x03, 0x00,        // mov bx, 3
                                     0xB9, 0x02, 0x00,        // mov cx, 2
                                     0x31, 0xD2,              // xor dx, dx
                                     0xF7, 0xF3,              // div bx         (loop: twice)
                                     0x66, 0xF7, 0xEB,        // imul ebx       (twice)
                                     0x31, 0xD2,              // xor dx, dx
                                     0xE2, 0xF7,              // loop back to div
                                     0xF6, 0xFB,              // idiv bl
                                     0x6B, 0xC0, 0x05,        // imul ax, ax, 5
                                     0xF6, 0xE3,              // mul bl
                                     0xCB,
                                 }));
  host::ImageHost h(file.path);
  h.countInstructions(true);
  h.call("GetColor", {});
  EXPECT_EQ(h.lastDivisionCount(), 3u);
  EXPECT_EQ(h.lastMultiplicationCount(), 4u);
  EXPECT_EQ(h.lastInstructionCount(), 4u + 2 * 4 + 4u);
  h.countInstructions(false);
  h.call("GetColor", {});
  EXPECT_EQ(h.lastDivisionCount(), 0u);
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

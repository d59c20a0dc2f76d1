/*
 * Runs the DOS driver image under the Unicorn CPU emulator, on the simulated PC's own memory. The
 * MZ file is validated, copied into a block and relocated once; each call then builds a stack
 * frame and registers, emulates until the sentinel return address and checks what came back. Hooks
 * connect the running code to the simulated machine: they serve int 21h and int 10h, log port
 * writes and inspect each instruction. A hook cannot throw through the emulator, so it records a
 * problem and stops the run, and farCall() or runAsProgram() turns that into an exception.
 */
#include "host/image_host.h"

#include <unicorn/unicorn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/real_mode_checker.h"
#include "host/slot_catalog.h"

namespace wy700::host {

namespace {

constexpr std::size_t kMzHeaderBytes = 0x1C;
// The host stack pointer before a call: the top of the host stack block.
constexpr uint16_t kHostStackTop = Host::kHostStackParagraphs * 16;
// Where every call returns to: the BIOS reset vector, never executed.
constexpr uint16_t kSentinelSegment = 0xF000;
constexpr uint16_t kSentinelOffset = 0xFFF0;
constexpr uint8_t kDriverStackPattern = 0x5A;
// A call that comes this close to the bottom of the driver stack fails.
constexpr unsigned kDriverStackReserve = 64;
constexpr uint32_t kFlagCarry = 0x0001;
constexpr uint32_t kFlagInterrupts = 0x0200;
constexpr uint32_t kFlagDirection = 0x0400;

// Reads a little-endian word without a bounds check; callers make sure that at + 1 lies inside the
// vector.
uint16_t le16(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string hex(unsigned v, int digits = 4) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

}  // namespace

// Reads the whole file and validates each header field before relying on it, so that the
// constructor can copy and relocate without further checks. A failure throws std::runtime_error
// with the path in its message.
MzImage readMzImage(const std::string& path) {
  auto bad = [&](const std::string& reason) {
    return std::runtime_error("WY700 image '" + path + "': " + reason);
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) throw bad(std::string("cannot open it (") + std::strerror(errno) + ")");
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  if (file.size() < kMzHeaderBytes) throw bad("too short for an MZ header (" + std::to_string(file.size()) + " bytes)");
  if (file[0] != 'M' || file[1] != 'Z') throw bad("not an MZ executable (no 'MZ' signature)");
  const uint16_t lastPage = le16(file, 0x02);
  const uint16_t pages = le16(file, 0x04);
  const uint16_t relocations = le16(file, 0x06);
  const std::size_t headerBytes = le16(file, 0x08) * 16u;
  const std::size_t tableAt = le16(file, 0x18);
  if (pages == 0 || lastPage >= 512) throw bad("garbled page counts in the MZ header");
  // The page count includes the last, possibly partial page, and 0 there means a full one: 3 pages
  // with 16 bytes in the last give 2 * 512 + 16 = 1040 bytes, with 0 they give 1536. The zero test
  // on pages above keeps the subtraction from wrapping.
  const std::size_t imageBytes = (pages - 1u) * 512u + (lastPage == 0 ? 512u : lastPage);
  if (imageBytes > file.size())
    throw bad("truncated: the header describes " + std::to_string(imageBytes) + " bytes, the file has " +
              std::to_string(file.size()));
  if (headerBytes < kMzHeaderBytes || headerBytes >= imageBytes) throw bad("garbled header size");
  if (tableAt + 4u * relocations > headerBytes) throw bad("relocation table lies outside the header");

  MzImage image;
  // The load module starts after the header and ends where the header says; bytes the file has
  // beyond that are dropped.
  image.module.assign(file.begin() + static_cast<std::ptrdiff_t>(headerBytes),
                      file.begin() + static_cast<std::ptrdiff_t>(imageBytes));
  // With this limit, each offset into the module fits in 16 bits, which the relocation cast below
  // depends on.
  if (image.module.size() > 0xFFFF)
    throw bad("load module of " + std::to_string(image.module.size()) + " bytes does not fit in one segment");
  for (uint16_t i = 0; i < relocations; ++i) {
    // An entry is an offset word followed by a segment word, relative to the module: offset 0x0012
    // with segment 0x0010 gives 0x0112. The whole word to be patched must lie inside the module.
    const uint32_t at = le16(file, tableAt + 4u * i) + le16(file, tableAt + 4u * i + 2) * 16u;
    if (at + 2 > image.module.size()) throw bad("relocation " + std::to_string(i) + " points outside the load module");
    image.relocations.push_back(static_cast<uint16_t>(at));
  }
  image.entryIp = le16(file, 0x14);
  image.stackPointer = le16(file, 0x10);

  namespace L = image_layout;
  // From here on the module is checked against the fixed layout of the driver. The size test comes
  // first because the reads after it are unchecked.
  const auto& m = image.module;
  if (m.size() < L::kDataStart + 2u) throw bad("load module too short for the image header");
  if (m[L::kEntryJump] != 0xE9) throw bad("no near jump at offset 0");
  // 0xFA is cli and 0xFB is sti. onInstruction() recognises the two helpers by address alone, so
  // an image that has them elsewhere must be refused here.
  if (m[L::kInterruptsOff] != 0xFA || m[L::kInterruptsOn] != 0xFB)
    throw bad("the interrupt helpers are not at 0x00DB and 0x00DE");
  const uint16_t stackBottom = le16(m, L::kStackBounds);
  const uint16_t stackTop = le16(m, L::kStackBounds + 2);
  // A stack no larger than the reserve would fail in measureStacks() at the latest with the first
  // byte used.
  if (stackBottom >= stackTop || stackTop > m.size() || static_cast<unsigned>(stackTop - stackBottom) <= kDriverStackReserve)
    throw bad("garbled driver stack bounds");
  // Data must not start above the stack, or the subtraction in imageFigures() would go negative.
  if (le16(m, L::kDataStart) > stackBottom) throw bad("garbled start of the data area");
  return image;
}

// Derives three sizes from the module's own bounds: the bytes before the data, the data up to the
// stack, and the stack. Bounds of 0x3000, 0x3400 and 0x3800 give 0x3000, 0x400 and 0x400. The
// image must have passed readMzImage(), which guarantees their order.
ImageFigures imageFigures(const MzImage& image) {
  namespace L = image_layout;
  const uint16_t dataStart = le16(image.module, L::kDataStart);
  const uint16_t stackBottom = le16(image.module, L::kStackBounds);
  const uint16_t stackTop = le16(image.module, L::kStackBounds + 2);
  return {dataStart, static_cast<unsigned>(stackBottom - dataStart), static_cast<unsigned>(stackTop - stackBottom)};
}

// What the driver must give back as the host left it, with the value each
// call starts with (DS and SS are the host's own segments, the rest
// distinctive patterns).
struct ImageHost::Registers {
  struct Preserved {
    int id;
    const char* name;
    uint32_t value;  // segment registers use the low 16 bits
    int digits;
  };
  std::vector<Preserved> preserved;
};

// Loads the image first and sets up the emulator second: the block's segment is needed for
// relocation, and the linear addresses for the hooks. A bad image throws from the initializer,
// before a block is allocated or the emulator opened.
ImageHost::ImageHost(const std::string& path) : image_(readMzImage(path)) {
  allocateDriverBlock(image_.loadParagraphs());
  uint8_t* memory = machine_.memory.data();
  const uint32_t base = pc::linear(driverSegment_, 0);
  std::memcpy(memory + base, image_.module.data(), image_.module.size());
  // Each listed word holds a segment relative to the start of the module, so the load segment is
  // added: 0x0010 in a driver loaded at 0x2000 becomes 0x2010.
  for (uint16_t r : image_.relocations) {
    const uint16_t word = machine_.memory.read16(driverSegment_, r);
    machine_.memory.write16(driverSegment_, r, static_cast<uint16_t>(word + driverSegment_));
  }
  driverStackBottom_ = machine_.memory.read16(driverSegment_, image_layout::kStackBounds);
  driverStackTop_ = machine_.memory.read16(driverSegment_, image_layout::kStackBounds + 2);
  // Painting the stack lets measureStacks() find its deepest use later. It has to happen after the
  // module is copied, which may cover the same bytes.
  std::memset(memory + base + driverStackBottom_, kDriverStackPattern, driverStackTop_ - driverStackBottom_);

  // Closes the emulator before throwing, because the destructor does not run for an object whose
  // constructor failed.
  auto check = [&](uc_err e, const char* what) {
    if (e != UC_ERR_OK) {
      if (uc_ != nullptr) uc_close(uc_);
      uc_ = nullptr;
      throw std::runtime_error(std::string("unicorn: ") + what + ": " + uc_strerror(e));
    }
  };
  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "open");
  // Unicorn maps whole 4 KB pages, so the size is rounded up: 0x10FFF0 would become 0x110000. The
  // memory buffer must cover the rounded size, or the emulator could reach past its end.
  const std::size_t mapped = (pc::kMemoryBytes + 0xFFF) & ~std::size_t{0xFFF};
  if (mapped > machine_.memory.size()) throw std::logic_error("simulated memory is not a whole number of pages");
  // The emulator works directly on the machine's memory, so neither side copies anything before or
  // after a call. The buffer must stay where it is for as long as the mapping exists.
  check(uc_mem_map_ptr(uc_, 0, mapped, UC_PROT_ALL, memory), "map memory");
  // A begin of 1 above an end of 0 is Unicorn's way of saying that a hook applies to all
  // addresses.
  check(uc_hook_add(uc_, &intHook_, UC_HOOK_INTR, reinterpret_cast<void*>(&ImageHost::onInterrupt), this, 1, 0),
        "interrupt hook");
  check(uc_hook_add(uc_, &outHook_, UC_HOOK_INSN, reinterpret_cast<void*>(&ImageHost::onOut), this, 1, 0,
                    UC_X86_INS_OUT),
        "out hook");
  // Writes to the host's stack block show how much of it a call needs.
  const uint32_t hostStack = pc::linear(hostStack_, 0);
  // The end address of a hook is inclusive, hence the - 1.
  check(uc_hook_add(uc_, &stackHook_, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&ImageHost::onHostStackWrite),
                    this, hostStack, hostStack + kHostStackTop - 1),
        "host stack hook");
  checker_ = std::make_unique<RealModeChecker>(memory, machine_.memory.size());
  // Long rep stos and rep movs run in one step of the check (every element
  // checked as the emulator would step them), except into the host's stack,
  // whose writes the hook above watches. Off for good once the check has
  // been off: code the emulator translated meanwhile is not known to it.
  checker_->setWatched({{hostStack, hostStack + kHostStackTop}});
  checker_->runInOneStep(!std::getenv("WY700_IMAGE_STEP_STRINGS"));
  // One code hook counts instructions, keeps the budget, watches the
  // interrupt helpers, checks memory accesses and feeds the profile: the
  // emulator walks its list of code hooks before every instruction, so
  // there is only the one. (A memory-read hook would be the obvious way to
  // watch reads, but in unicorn 2.0.1 any such hook corrupts the IP a 16-bit
  // far return has just popped.)
  interruptsOff_ = base + image_layout::kInterruptsOff;
  interruptsOn_ = base + image_layout::kInterruptsOn;
  check(uc_hook_add(uc_, &instructionHook_, UC_HOOK_CODE, reinterpret_cast<void*>(&ImageHost::onInstruction), this,
                    1, 0),
        "instruction hook");
}

// With WY700_DRIVER_STACK_LOG set, every image host appends the deepest
// use of the driver stack it saw to that file when it goes, so that one run
// of the suite (tools/measure-driver-stack.sh) measures the whole of it.
ImageHost::~ImageHost() {
  if (const char* log = std::getenv("WY700_DRIVER_STACK_LOG"); log != nullptr && *log != '\0') {
    std::ofstream out(log, std::ios::app);
    out << maxDriverStack_ << "\n";
  }
  if (uc_ != nullptr) uc_close(uc_);
}

// Switching either way clears the counts. The instruction count itself runs even when this is off,
// since the budget depends on it; only divisions and multiplications need the switch.
void ImageHost::countInstructions(bool on) {
  counting_ = on;
  lastCount_ = 0;
  lastDivisions_ = 0;
  lastMultiplications_ = 0;
}

void ImageHost::checkMemoryAccesses(bool on) {
  checking_ = on;
  if (!on) checker_->runInOneStep(false);
}

// The table holds one near offset per slot, two bytes each, so slot 3 is read 6 bytes into it.
// farCall() supplies the driver's segment.
uint16_t ImageHost::tableEntry(int slot) const {
  return machine_.memory.read16(driverSegment_, static_cast<uint16_t>(image_layout::kDispatchTable + 2 * slot));
}

// Pushing the segment before the offset leaves the offset at the lower address, the order in which
// les or lds loads a far pointer.
CallResult ImageHost::rawEntry(FarPtr block) {
  const uint16_t words[2] = {block.segment, block.offset};
  profileSlot_ = image_layout::kSlots;  // the handshake's own row
  return farCall(callName(-1), image_layout::kEntryJump, words);
}

CallResult ImageHost::rawCall(int slot, std::span<const uint16_t> args) {
  profileSlot_ = slot;
  return farCall(callName(slot), tableEntry(slot), args);
}

// Gives the CS:IP for error messages. When the budget ran out, the IP is worked back from the
// linear address the hook saved, since the register may lag behind.
std::string ImageHost::where() const {
  uint16_t cs = 0, ip = 0;
  uc_reg_read(uc_, UC_X86_REG_CS, &cs);
  if (stoppedAt_)
    ip = static_cast<uint16_t>(*stoppedAt_ - pc::linear(cs, 0));
  else
    uc_reg_read(uc_, UC_X86_REG_IP, &ip);
  return hex(cs) + ":" + hex(ip);
}

void ImageHost::fail(const std::string& what, const std::string& reason) {
  throw std::runtime_error("image host: " + what + ": " + reason);
}

// Makes one far call into the driver: builds the frame, loads the registers, runs to the sentinel,
// then checks the outcome. It throws if a hook reported a problem, the emulator failed, the call
// did not return, the convention was broken or the driver stack ran low; otherwise it returns
// DX:AX.
CallResult ImageHost::farCall(const std::string& what, uint16_t ip, std::span<const uint16_t> words) {
  // The host's stack: the argument words in push order, then the far
  // return address to the sentinel.
  uint16_t sp = kHostStackTop;
  // SP must be back at this value afterwards, which means the driver pops its own arguments. With
  // two words SP goes from 0x400 to 0x3F8 at entry, and the far return has to remove all 8 bytes.
  const uint16_t spBefore = sp;
  auto push = [&](uint16_t w) {
    sp = static_cast<uint16_t>(sp - 2);
    machine_.memory.write16(hostStack_, sp, w);
  };
  for (uint16_t w : words) push(w);
  push(kSentinelSegment);
  push(kSentinelOffset);
  const uint16_t spAtEntry = sp;
  // Starting from the entry SP keeps the frame built here out of the measured stack use.
  lowestHostStackWrite_ = spAtEntry;

  // Distinctive values in everything the driver must preserve; DF set, so
  // that a driver relying on a clear direction flag shows.
  const Registers before{{{UC_X86_REG_SS, "SS", hostStack_, 4},
                          {UC_X86_REG_DS, "DS", hostData_, 4},
                          {UC_X86_REG_ES, "ES", 0xE5E5, 4},
                          {UC_X86_REG_FS, "FS", 0xF5F5, 4},
                          {UC_X86_REG_GS, "GS", 0x6565, 4},
                          {UC_X86_REG_EBP, "EBP", 0xB0B0B0B0, 8},
                          {UC_X86_REG_ESI, "ESI", 0x51515151, 8},
                          {UC_X86_REG_EDI, "EDI", 0xD1D1D1D1, 8}}};
  // Bit 1 of EFLAGS is always set on x86. The interrupt flag carries over from the simulated
  // machine, so its state lasts from one call to the next.
  uint32_t eflags = 0x0002 | kFlagDirection | (machine_.interruptsEnabled ? kFlagInterrupts : 0);
  const uint32_t esp = sp;
  // EAX to EDX are the driver's to change and are not compared afterwards; the pattern makes any
  // use of them before they are set stand out.
  const uint32_t garbage = 0x9C9C9C9C;
  uint16_t cs = driverSegment_;
  for (const Registers::Preserved& r : before.preserved) uc_reg_write(uc_, r.id, &r.value);
  uc_reg_write(uc_, UC_X86_REG_ESP, &esp);
  for (int r : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX}) uc_reg_write(uc_, r, &garbage);
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &eflags);
  // CS must be set before the start: in 16-bit mode Unicorn takes a linear start address and
  // derives IP from it using the current CS.
  uc_reg_write(uc_, UC_X86_REG_CS, &cs);

  problem_.clear();
  problemNamesInstruction_ = false;
  lastCount_ = 0;
  lastDivisions_ = 0;
  lastMultiplications_ = 0;
  stoppedAt_.reset();
  checker_->setReadable(driverReadableRanges());
  const uint64_t begin = pc::linear(driverSegment_, ip);
  const uint64_t until = pc::linear(kSentinelSegment, kSentinelOffset);
  const uc_err err = uc_emu_start(uc_, begin, until, 0, 0);  // the instruction hook keeps the budget

  uc_reg_read(uc_, UC_X86_REG_EFLAGS, &eflags);
  // Taken over before any failure is reported, so that the machine's interrupt state is right even
  // if this call throws.
  machine_.interruptsEnabled = (eflags & kFlagInterrupts) != 0;
  // A problem found before an instruction ran names that instruction itself.
  if (!problem_.empty()) fail(what, problemNamesInstruction_ ? problem_ : problem_ + " at " + where());
  // A stop requested by a hook still yields UC_ERR_OK. That is why problem_ is tested first, and
  // why a spent budget shows only in the CS:IP comparison below.
  if (err != UC_ERR_OK) fail(what, std::string("the emulator stopped: ") + uc_strerror(err) + " at " + where());
  uint16_t ipNow = 0;
  uc_reg_read(uc_, UC_X86_REG_CS, &cs);
  uc_reg_read(uc_, UC_X86_REG_IP, &ipNow);
  if (cs != kSentinelSegment || ipNow != kSentinelOffset)
    fail(what, "did not return within " + std::to_string(budget_) + " instructions (stopped at " + where() + ")");

  checkConvention(what, before, spBefore);
  measureStacks(spAtEntry);
  uint16_t ax = 0, dx = 0;
  uc_reg_read(uc_, UC_X86_REG_AX, &ax);
  uc_reg_read(uc_, UC_X86_REG_DX, &dx);
  return {ax, dx};
}

// Runs the image from its header's entry point, as if started from DOS, and returns the exit code.
// There is no return address: the only proper end is int 21h function 4Ch, which serveDos()
// accepts only while programRun_ is set. DOS exit codes are 0 to 255, so -1 marks a program that
// stopped without one.
int ImageHost::runAsProgram() {
  const uint16_t ss = driverSegment_, cs = driverSegment_;
  const uint32_t esp = image_.stackPointer;
  uc_reg_write(uc_, UC_X86_REG_SS, &ss);
  uc_reg_write(uc_, UC_X86_REG_ESP, &esp);
  uc_reg_write(uc_, UC_X86_REG_DS, &hostData_);  // the program segment prefix
  uc_reg_write(uc_, UC_X86_REG_ES, &hostData_);
  uc_reg_write(uc_, UC_X86_REG_CS, &cs);
  problem_.clear();
  problemNamesInstruction_ = false;
  lastCount_ = 0;
  stoppedAt_.reset();
  checker_->setReadable(driverReadableRanges());
  exitCode_ = -1;
  programRun_ = true;
  const uc_err err = uc_emu_start(uc_, pc::linear(cs, image_.entryIp), 0, 0, 0);
  programRun_ = false;
  if (!problem_.empty()) fail("the program", problemNamesInstruction_ ? problem_ : problem_ + " at " + where());
  if (err != UC_ERR_OK) fail("the program", std::string("the emulator stopped: ") + uc_strerror(err));
  if (exitCode_ < 0) fail("the program", "did not exit (stopped at " + where() + ")");
  return exitCode_;
}

// Compares ESP and the preserved registers with their values before the call, and collects all
// differences so that one exception names them all.
void ImageHost::checkConvention(const std::string& what, const Registers& before, uint16_t spBefore) {
  std::string broken;
  auto compare = [&](const char* name, uint32_t was, uint32_t is, int digits) {
    if (was != is) broken += std::string(" ") + name + " " + hex(was, digits) + " -> " + hex(is, digits) + ";";
  };
  uint32_t esp = 0;
  uc_reg_read(uc_, UC_X86_REG_ESP, &esp);
  compare("SP", spBefore, esp, 4);
  for (const Registers::Preserved& r : before.preserved) {
    // Reading a segment register fills only the low 16 bits, so the variable must start at zero
    // for the comparison to hold.
    uint32_t now = 0;
    uc_reg_read(uc_, r.id, &now);
    compare(r.name, r.value, now, r.digits);
  }
  if (!broken.empty()) fail(what, "calling convention broken:" + broken);
}

// Measures both stacks after a call. The host's figure comes from the lowest write the hook saw:
// entry at 0x3F8 and lowest write at 0x3E0 make 24 bytes.
void ImageHost::measureStacks(uint16_t spAtEntry) {
  lastHostStack_ = lowestHostStackWrite_ < spAtEntry ? spAtEntry - lowestHostStackWrite_ : 0;
  maxHostStack_ = std::max(maxHostStack_, lastHostStack_);

  // The driver's figure comes from the first byte above the bottom that no longer holds the
  // pattern; with the top at 0x3800 and that byte at 0x3700 it is 256 bytes. The stack is not
  // repainted here, so the result covers all calls so far, and a deepest byte that happens to
  // equal the pattern is not noticed.
  const uint8_t* driver = machine_.memory.data() + pc::linear(driverSegment_, 0);
  uint16_t deepest = driverStackTop_;
  for (uint16_t off = driverStackBottom_; off < driverStackTop_; ++off)
    if (driver[off] != kDriverStackPattern) {
      deepest = off;
      break;
    }
  maxDriverStack_ = std::max<unsigned>(maxDriverStack_, driverStackTop_ - deepest);
  if (deepest < driverStackBottom_ + kDriverStackReserve)
    throw std::runtime_error("image host: the driver stack is nearly exhausted (" + std::to_string(maxDriverStack_) +
                             " of " + std::to_string(driverStackBytes()) + " bytes used)");
}

// Keeps only the first problem, because later ones may merely follow from it. The stop does not
// throw; the function that started the emulator reports the problem once it returns.
void ImageHost::stopWith(const std::string& problem, bool namesInstruction) {
  if (problem_.empty()) {
    problem_ = problem;
    problemNamesInstruction_ = namesInstruction;
  }
  uc_emu_stop(uc_);
}

void ImageHost::onInterrupt(uc_struct*, uint32_t number, void* self) {
  auto* h = static_cast<ImageHost*>(self);
  if (number == 0x21) h->serveDos();
  else if (number == 0x10) h->serveBios();
  else h->stopWith("unexpected interrupt " + hex(number, 2) + "h");
}

void ImageHost::onOut(uc_struct*, uint32_t port, int size, uint32_t value, void* self) {
  static_cast<ImageHost*>(self)->machine_.portOut(static_cast<uint16_t>(port), static_cast<uint16_t>(value),
                                                  static_cast<uint8_t>(size));
}

// Tracks the lowest offset written in the host's stack block. The hook's address range keeps the
// subtraction from going below zero, and the frame farCall() writes straight to memory does not
// come through here.
void ImageHost::onHostStackWrite(uc_struct*, int, uint64_t address, int, int64_t, void* self) {
  auto* h = static_cast<ImageHost*>(self);
  const uint32_t offset = static_cast<uint32_t>(address - pc::linear(h->hostStack_, 0));
  if (offset < h->lowestHostStackWrite_) h->lowestHostStackWrite_ = static_cast<uint16_t>(offset);
}

// Runs before each emulated instruction, so its common path is kept short. The instruction that
// would exceed the budget is not executed, which ends endless loops; farCall() then finds the call
// has not returned.
void ImageHost::onInstruction(uc_struct* uc, uint64_t address, uint32_t, void* self) {
  auto* h = static_cast<ImageHost*>(self);
  if (++h->lastCount_ > h->budget_) [[unlikely]] {
    h->stoppedAt_ = address;  // the emulator's IP is not reliable inside the hook
    uc_emu_stop(uc);
    return;
  }
  if (address == h->interruptsOff_) [[unlikely]]
    h->machine_.setInterrupts(false);
  else if (address == h->interruptsOn_) [[unlikely]]
    h->machine_.setInterrupts(true);
  // With checking, counting and profiling all off, the budget and the interrupt helpers are all
  // that is handled.
  if (!h->checking_ && !h->counting_ && !h->profiling_) return;
  try {
    RealModeChecker::Arithmetic kind;
    uint64_t repeated = 0;
    // The checker gets the remaining budget, since a repeated string instruction may stand for
    // thousands of steps at once. On failure it leaves the reason in stepProblem_, which already
    // names the instruction.
    if (!h->checker_->step(uc, address, h->checking_, kind, h->stepProblem_, h->budget_ - h->lastCount_, repeated))
        [[unlikely]] {
      h->stopWith(h->stepProblem_, true);
      return;
    }
    // Elements of a string instruction run in this one step count as the
    // steps the emulator would have made.
    h->lastCount_ += repeated;
    if (h->counting_) {
      h->lastDivisions_ += kind == RealModeChecker::Arithmetic::Division;
      h->lastMultiplications_ += kind == RealModeChecker::Arithmetic::Multiplication;
    }
    if (h->profiling_) h->profileInstruction(address, 1 + repeated);
  } catch (const std::exception& e) {  // nothing may unwind through the emulator
    h->stopWith(std::string("the access check failed: ") + e.what());
  }
}

// Allocates one counter for each offset in a 64 KB segment, once. Switching off and on again keeps
// the counts, so profiles accumulate.
void ImageHost::profile(bool on) {
  profiling_ = on;
  if (on && profile_.empty()) profile_.assign(std::size_t{1} << 16, 0);
}

// Books executions under their offset in the driver's segment, in the total and in the row of the
// current slot. Addresses outside that segment go into one common counter.
void ImageHost::profileInstruction(uint64_t address, uint64_t times) {
  const uint64_t base = pc::linear(driverSegment_, 0);
  if (address < base || address - base > 0xFFFF) {
    profileOutside_ += times;
    return;
  }
  const uint16_t offset = static_cast<uint16_t>(address - base);
  profile_[offset] += times;
  if (profileSlot_ >= 0) {
    std::vector<uint64_t>& bySlot = profileBySlot_[static_cast<std::size_t>(profileSlot_)];
    // A row is allocated on first use, because 65536 eight-byte counters take 512 KB for each
    // slot.
    if (bySlot.empty()) bySlot.assign(std::size_t{1} << 16, 0);
    bySlot[offset] += times;
  }
}

// int 21h with DOS's register conventions: the outcome in AX (and BX), CF
// set on failure.
void ImageHost::serveDos() {
  uint16_t ax = 0, bx = 0, dx = 0, ds = 0, es = 0;
  uc_reg_read(uc_, UC_X86_REG_AX, &ax);
  uc_reg_read(uc_, UC_X86_REG_BX, &bx);
  uc_reg_read(uc_, UC_X86_REG_DX, &dx);
  uc_reg_read(uc_, UC_X86_REG_DS, &ds);
  uc_reg_read(uc_, UC_X86_REG_ES, &es);
  const uint8_t function = static_cast<uint8_t>(ax >> 8);
  pc::DosOutcome o;
  // Only memory management, string output and, for a program run, exit are provided. Anything else
  // stops the run, so that an unexpected dependence on DOS shows up.
  switch (function) {
    case 0x48: o = machine_.dos.allocate(bx); break;
    case 0x49: o = machine_.dos.release(es); break;
    case 0x4A: o = machine_.dos.resize(es, bx); break;
    // Printing returns early: it changes neither the carry flag nor the memory blocks. AL comes
    // back as '$', as DOS leaves it.
    case 0x09:
      machine_.dosPrint(ds, dx);
      ax = static_cast<uint16_t>((ax & 0xFF00) | '$');
      uc_reg_write(uc_, UC_X86_REG_AX, &ax);
      return;
    case 0x4C:
      if (programRun_) {
        exitCode_ = static_cast<uint8_t>(ax);
        uc_emu_stop(uc_);
        return;
      }
      [[fallthrough]];
    default: stopWith("unexpected DOS function " + hex(function, 2) + "h"); return;
  }
  // A block allocated, resized or released changes what the rest of the call may read.
  checker_->setReadable(driverReadableRanges());
  uint32_t eflags = 0;
  uc_reg_read(uc_, UC_X86_REG_EFLAGS, &eflags);
  // On success only allocation returns a value, the new segment in AX. On failure AX holds the
  // error code, and BX is set as well except for a release, which has no size to report.
  if (o.ok) {
    eflags &= ~kFlagCarry;
    if (function == 0x48) uc_reg_write(uc_, UC_X86_REG_AX, &o.ax);
  } else {
    eflags |= kFlagCarry;
    uc_reg_write(uc_, UC_X86_REG_AX, &o.ax);
    if (function != 0x49) uc_reg_write(uc_, UC_X86_REG_BX, &o.bx);
  }
  // The hook stands in for the whole interrupt, with no flags pushed and no iret, so the carry set
  // here is what the driver sees next.
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &eflags);
}

// Serves int 10h from the simulated BIOS state, with the function number in AH. Only the functions
// listed are accepted; others stop the run with a problem.
void ImageHost::serveBios() {
  uint16_t ax = 0, bx = 0, dx = 0;
  uc_reg_read(uc_, UC_X86_REG_AX, &ax);
  uc_reg_read(uc_, UC_X86_REG_BX, &bx);
  uc_reg_read(uc_, UC_X86_REG_DX, &dx);
  const uint8_t function = static_cast<uint8_t>(ax >> 8);
  const uint8_t al = static_cast<uint8_t>(ax);
  switch (function) {
    case 0x0F: {
      uint8_t mode = 0, columns = 0, page = 0;
      machine_.bios.readState(mode, columns, page);
      // Columns go in AH and the mode in AL, so 80 columns in mode 3 give 0x5003. The page goes in
      // BH, and BL is kept as the caller had it.
      ax = static_cast<uint16_t>((columns << 8) | mode);
      bx = static_cast<uint16_t>((page << 8) | (bx & 0xFF));
      uc_reg_write(uc_, UC_X86_REG_AX, &ax);
      uc_reg_write(uc_, UC_X86_REG_BX, &bx);
      return;
    }
    case 0x00: machine_.bios.setMode(al); return;
    case 0x05: machine_.bios.selectPage(al); return;
    // The page comes in BH, the row in DH and the column in DL.
    case 0x02:
      machine_.bios.setCursor(static_cast<uint8_t>(bx >> 8), static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx));
      return;
    default: stopWith("unexpected BIOS video function " + hex(function, 2) + "h"); return;
  }
}

// Defined here so that the host factory needs only a declaration and does not have to include the
// emulator's headers.
std::unique_ptr<Host> makeImageHost(const std::string& path) { return std::make_unique<ImageHost>(path); }

}  // namespace wy700::host

// The image host: loads WY700.DRV into a DOS block of the simulated PC and
// runs it on the unicorn x86 emulator in 16-bit real mode. DOS (int 21h)
// and the BIOS (int 10h) are served by the simulated PC, port writes go to
// its port log, and the image's interrupt helpers drive its interrupt flag.
//
// Before every instruction it checks the instruction's memory accesses
// against the real-mode segment limits of a 386 and against the memory the
// call may read (RealModeChecker). After every call it checks the calling
// convention (returned to the far return address, SP back above the
// arguments, DS ES SS BP SI DI FS GS unchanged). It throws
// std::runtime_error naming the slot when an access or the convention is
// broken, when the call runs past the instruction budget, or when the
// emulator faults.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "shell/dispatch.h"

struct uc_struct;

namespace wy700::host {

class RealModeChecker;

// Fixed places of the image's load module (see image_entry.S).
namespace image_layout {
constexpr uint16_t kEntryJump = 0x0000;
constexpr uint16_t kDescriptionPointer = 0x0003;
constexpr uint16_t kBanner = 0x0007;
constexpr uint16_t kDispatchTable = TABLE_OFFSET;
constexpr int kSlots = SLOT_COUNT;
constexpr uint16_t kInterruptsOff = 0x00DB;  // cli, retl
constexpr uint16_t kInterruptsOn = 0x00DE;   // sti, retl
constexpr uint16_t kStackBounds = 0x00E2;    // bottom, top
constexpr uint16_t kDataStart = 0x00E6;      // where the code ends
}  // namespace image_layout

// What the MZ file holds, checked.
struct MzImage {
  std::vector<uint8_t> module;      // the load module
  std::vector<uint16_t> relocations;  // offsets (within the module) of segment words
  uint16_t entryIp = 0;
  uint16_t stackPointer = 0;
  uint16_t loadParagraphs() const { return static_cast<uint16_t>((module.size() + 15) / 16); }
};

// Reads and checks an MZ file; throws std::runtime_error with the path and
// the reason.
MzImage readMzImage(const std::string& path);

// How the load module divides, in bytes: the code (everything below the
// data area), the data area's constants and state, and the driver stack at
// its end.
struct ImageFigures {
  unsigned code = 0;
  unsigned data = 0;
  unsigned stack = 0;
};
ImageFigures imageFigures(const MzImage& image);

class ImageHost final : public Host {
 public:
  static constexpr uint64_t kDefaultInstructionBudget = 50'000'000;

  explicit ImageHost(const std::string& path);
  ~ImageHost() override;

  std::string_view kind() const override { return "image"; }
  bool guardsReads() const override { return checking_; }

  uint64_t lastInstructionCount() const override { return counting_ ? lastCount_ : 0; }
  // Divisions (div, idiv) and multiplications (mul, imul) among them.
  uint64_t lastDivisionCount() const override { return counting_ ? lastDivisions_ : 0; }
  uint64_t lastMultiplicationCount() const override { return counting_ ? lastMultiplications_ : 0; }
  void countInstructions(bool on) override;

  // The profile: instructions executed at each offset of the driver's
  // segment since it was turned on, in all and per slot (the handshake is
  // row kSlots), and those executed outside the segment.
  void profile(bool on);
  const std::vector<uint64_t>& profileCounts() const { return profile_; }
  const std::vector<uint64_t>& profileCounts(int slot) const { return profileBySlot_.at(static_cast<std::size_t>(slot)); }
  uint64_t profileOutside() const { return profileOutside_; }

  // A call that executes more instructions than this fails.
  void setInstructionBudget(uint64_t instructions) { budget_ = instructions; }

  // The check of every instruction's memory accesses (real-mode limits and
  // reads), on from the start; long fuzzing runs may turn it off for speed.
  void checkMemoryAccesses(bool on);
  bool checkingMemoryAccesses() const { return checking_; }

  // Starts the image as DOS would start a program (CS:IP and SS:SP from the
  // MZ header) and returns its exit code (DOS 4Ch); the image is not meant
  // to be run, and says so.
  int runAsProgram();

  const MzImage& image() const { return image_; }
  uint16_t tableEntry(int slot) const;
  // Bytes of the host's stack the last call used below its far return
  // address, and the deepest use of the driver's own stack since loading.
  unsigned lastHostStackBytes() const { return lastHostStack_; }
  unsigned maxHostStackBytes() const { return maxHostStack_; }
  unsigned driverStackBytes() const { return driverStackTop_ - driverStackBottom_; }
  unsigned maxDriverStackBytes() const { return maxDriverStack_; }

 protected:
  CallResult rawEntry(FarPtr block) override;
  CallResult rawCall(int slot, std::span<const uint16_t> args) override;

 private:
  struct Registers;
  CallResult farCall(const std::string& what, uint16_t ip, std::span<const uint16_t> words);
  void checkConvention(const std::string& what, const Registers& before, uint16_t spBefore);
  void measureStacks(uint16_t spAtEntry);
  [[noreturn]] void fail(const std::string& what, const std::string& reason);
  std::string where() const;

  static void onInterrupt(uc_struct* uc, uint32_t number, void* self);
  static void onOut(uc_struct* uc, uint32_t port, int size, uint32_t value, void* self);
  static void onHostStackWrite(uc_struct* uc, int type, uint64_t address, int size, int64_t value, void* self);
  static void onInstruction(uc_struct* uc, uint64_t address, uint32_t size, void* self);
  void profileInstruction(uint64_t address, uint64_t times);
  void serveDos();
  void serveBios();
  // A problem that names its instruction itself gets no "at CS:IP" (the
  // emulator's IP is not reliable inside a code hook).
  void stopWith(const std::string& problem, bool namesInstruction = false);

  MzImage image_;
  uc_struct* uc_ = nullptr;
  std::size_t intHook_ = 0;
  std::size_t outHook_ = 0;
  std::size_t instructionHook_ = 0;
  std::size_t stackHook_ = 0;
  bool counting_ = false;
  bool checking_ = true;
  std::unique_ptr<RealModeChecker> checker_;
  uint64_t budget_ = kDefaultInstructionBudget;
  uint64_t lastCount_ = 0;
  uint64_t lastDivisions_ = 0;
  uint64_t lastMultiplications_ = 0;
  uint64_t interruptsOff_ = 0;  // linear addresses of the interrupt helpers
  uint64_t interruptsOn_ = 0;
  bool profiling_ = false;
  int profileSlot_ = -1;
  std::vector<uint64_t> profile_;
  std::array<std::vector<uint64_t>, image_layout::kSlots + 1> profileBySlot_;
  uint64_t profileOutside_ = 0;
  std::string problem_;  // set by a hook that stopped the emulator
  std::string stepProblem_;
  bool problemNamesInstruction_ = false;
  std::optional<uint64_t> stoppedAt_;  // where the instruction hook stopped a call over budget
  bool programRun_ = false;
  int exitCode_ = -1;
  uint16_t driverStackBottom_ = 0;
  uint16_t driverStackTop_ = 0;
  uint16_t lowestHostStackWrite_ = 0;
  unsigned lastHostStack_ = 0;
  unsigned maxHostStack_ = 0;
  unsigned maxDriverStack_ = 0;
};

}  // namespace wy700::host

// Checks every instruction the image executes against what a real 386 in
// real mode allows and against the memory the call may read.
//
// Real mode gives every segment a limit of 0xFFFF. The image runs 32-bit
// code (address-size prefixes) in real mode, where any access whose offset
// runs past 0xFFFF — a 32-bit effective address such as a table indexed
// with a negative row, a word at offset 0xFFFF, a push that straddles
// SS:FFFF — raises a general-protection or stack fault, a hang or crash
// under DOS. The emulator does not enforce this, so the checker computes
// the offset of every memory access from the registers, as the 386 does,
// before the instruction runs: explicit operands with the instruction's
// address and operand sizes, the stack (push, pop, call, return, interrupt,
// leave), string instructions one element per repetition (the emulator
// runs each repetition as its own step; a long rep stos or rep movs whose
// every element is allowed the checker may run itself, see step()), xlat
// and far-pointer loads.
//
// It also checks that every read lies in the ranges it was given, the
// memory the call may read.
//
// Decoded instructions are kept by linear address in a two-level table
// (with their bytes, so changed code is decoded again): a lookup costs two
// indexings. Each carries what its check needs worked out once: the
// accesses with their offsets' registers, the registers to read (one batch
// per instruction), and whether it divides or multiplies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

struct uc_struct;

namespace wy700::host {

class RealModeChecker {
 public:
  // `memory` is the emulated machine's memory, `size` bytes from linear 0.
  RealModeChecker(uint8_t* memory, std::size_t size);
  ~RealModeChecker();
  RealModeChecker(const RealModeChecker&) = delete;
  RealModeChecker& operator=(const RealModeChecker&) = delete;

  // Reads outside these linear ranges are refused; with none given, reads
  // are not checked.
  void setReadable(std::vector<MemoryRange> ranges);

  struct Decoded;
  enum class Arithmetic : uint8_t { None, Division, Multiplication };  // div/idiv, mul/imul

  // The instruction at linear `address`, about to execute: its kind of
  // arithmetic in `kind`, and with `checkAccesses` its check as below.
  // False, with the problem in `problem`, when it would do wrong. The one
  // call per instruction the image host makes.
  //
  // An allowed rep stos or rep movs of many elements may be run in this
  // one step (see runInOneStep in the source): `repeated` says how many
  // elements it ran (0: none), at most `budget`.
  bool step(uc_struct* uc, uint64_t address, bool checkAccesses, Arithmetic& kind, std::string& problem,
            uint64_t budget, uint64_t& repeated);

  // Whether long runs of rep stos and rep movs are run in one step, and
  // the ranges such a run must not write (memory the host watches writes
  // to).
  void runInOneStep(bool on) { runsInOneStep_ = on; }
  void setWatched(std::vector<MemoryRange> ranges) { watched_ = std::move(ranges); }

  // The instruction at linear `address`, about to execute with the
  // registers of `uc`: nothing when every access it makes is allowed,
  // otherwise what it would do wrong, naming the instruction's offset, its
  // disassembly and the offending offset.
  std::optional<std::string> check(uc_struct* uc, uint64_t address);
  std::optional<std::string> check(uc_struct* uc, uint64_t address, const Decoded& d);

  std::size_t decodedInstructions() const { return decoded_.size(); }

 private:
  static constexpr int kPageBits = 12;
  using Page = std::array<Decoded*, std::size_t{1} << kPageBits>;

  const Decoded& decode(uint32_t address);
  bool sameCode(const Decoded& d, uint32_t address) const;
  bool allowed(uc_struct* uc, const Decoded& d);
  uint64_t runInOneStep(uc_struct* uc, const Decoded& d, uint64_t budget);
  std::unique_ptr<Decoded> disassemble(uint32_t address) const;
  std::optional<uint32_t> firstUnreadable(uint32_t begin, uint32_t end);
  static std::string failure(uc_struct* uc, uint64_t address, const Decoded& d, const std::string& problem);

  uint8_t* memory_;
  std::size_t size_;
  std::size_t capstone_ = 0;  // the disassembler handle
  std::vector<std::unique_ptr<Decoded>> decoded_;
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<bool> codePages_;  // pages that held an instruction
  bool runsInOneStep_ = false;
  std::vector<MemoryRange> watched_;
  std::vector<MemoryRange> readable_;  // sorted, merged
  bool checkingReads_ = false;
  // The register values of the instruction being checked, and where the
  // emulator is to put them.
  uint64_t values_[17] = {};  // the last one stays 0
  void* into_[16] = {};
  std::size_t lastReadable_ = 0;  // the range the last read lay in
};

}  // namespace wy700::host

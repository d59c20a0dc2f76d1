// DOS memory services 48h, 49h and 4Ah over a chain of memory control
// blocks kept in the simulated memory, with DOS's own rules: first fit,
// free neighbours merged while the chain is walked, error codes 7, 8, 9.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/memory.h"

namespace pc {

namespace dos_error {
constexpr uint16_t kArenaTrashed = 7;
constexpr uint16_t kNotEnoughMemory = 8;
constexpr uint16_t kInvalidBlock = 9;
}  // namespace dos_error

// What a DOS call returns: on success AX (segment), on failure CF set, AX
// the error code and BX the largest available size where DOS reports it.
struct DosOutcome {
  bool ok = false;
  uint16_t ax = 0;
  uint16_t bx = 0;
};

struct ArenaBlock {
  uint16_t mcb;         // segment of the control block
  uint16_t segment;     // first paragraph of the block (mcb + 1)
  uint16_t paragraphs;  // size
  uint16_t owner;       // 0 = free
  bool last;            // 'Z' block
  bool operator==(const ArenaBlock&) const = default;
};

// One call as the program made it, for tests that follow a sequence.
struct DosCallRecord {
  uint8_t function;  // 0x48, 0x49, 0x4A
  uint16_t bx;       // paragraphs asked for (48h, 4Ah)
  uint16_t es;       // segment given (49h, 4Ah)
  DosOutcome outcome;
  bool operator==(const DosCallRecord&) const = default;
};

class DosArena {
 public:
  // The chain covers firstMcb up to (not including) endSegment.
  DosArena(Memory& memory, uint16_t firstMcb, uint16_t endSegment);

  DosOutcome allocate(uint16_t paragraphs);                 // 48h
  DosOutcome release(uint16_t segment);                     // 49h
  DosOutcome resize(uint16_t segment, uint16_t paragraphs);  // 4Ah

  // Owner stamped on new blocks (the current program's PSP).
  void setOwner(uint16_t psp) { owner_ = psp; }

  std::vector<ArenaBlock> blocks() const;  // empty if the chain is broken
  bool chainIntact() const;
  std::string describe() const;
  const std::vector<DosCallRecord>& log() const { return log_; }
  // Every control block ever written, for checks of what memory changed.
  const std::vector<uint16_t>& writtenMcbs() const { return written_; }
  // Every block in use as the calls that succeeded left it (segment,
  // paragraphs), whatever has since been written over the control blocks.
  const std::map<uint16_t, uint16_t>& allocatedBlocks() const { return allocated_; }
  void clearLog() { log_.clear(); }

 private:
  struct Mcb;
  Mcb read(uint16_t mcb) const;
  void write(uint16_t mcb, const Mcb& m);
  bool validMcb(uint16_t mcb) const;
  DosOutcome record(uint8_t function, uint16_t bx, uint16_t es, DosOutcome o);
  void mergeFreeAfter(uint16_t mcb);

  Memory& memory_;
  uint16_t firstMcb_;
  uint16_t endSegment_;
  uint16_t owner_ = 0x0008;
  std::vector<DosCallRecord> log_;
  std::vector<uint16_t> written_;
  std::map<uint16_t, uint16_t> allocated_;
};

}  // namespace pc

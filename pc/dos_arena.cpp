/*
 * Serves the allocate, release and resize calls by editing control blocks held in the simulated
 * memory, where the program can overwrite them. Each call therefore walks the whole chain first
 * and refuses to work on a broken one. Changes to the blocks go through write(), and each outcome
 * passes through record(), which logs it and keeps a separate map of the blocks in use.
 */
#include "pc/dos_arena.h"

#include <algorithm>
#include <cstdio>

namespace pc {

struct DosArena::Mcb {
  uint8_t type;  // 'M' or 'Z'
  uint16_t owner;
  uint16_t size;
};

namespace {
constexpr uint8_t kMiddle = 'M';
constexpr uint8_t kLast = 'Z';
constexpr uint16_t kFree = 0;
}  // namespace

DosArena::DosArena(Memory& memory, uint16_t firstMcb, uint16_t endSegment)
    : memory_(memory), firstMcb_(firstMcb), endSegment_(endSegment) {
  // The arena starts as one free last block, less one paragraph for its header: 1000h to 2000h
  // gives FFFh paragraphs.
  write(firstMcb_, {kLast, kFree, static_cast<uint16_t>(endSegment_ - firstMcb_ - 1)});
}

DosArena::Mcb DosArena::read(uint16_t mcb) const {
  return {memory_.read8(mcb, 0), memory_.read16(mcb, 1), memory_.read16(mcb, 3)};
}

void DosArena::write(uint16_t mcb, const Mcb& m) {
  // Each write adds an entry, so a block written repeatedly appears repeatedly.
  written_.push_back(mcb);
  memory_.write8(mcb, 0, m.type);
  memory_.write16(mcb, 1, m.owner);
  memory_.write16(mcb, 3, m.size);
}

std::vector<ArenaBlock> DosArena::blocks() const {
  std::vector<ArenaBlock> out;
  // Held in 32 bits so that a corrupt size cannot wrap the address round: F000h + 1 + FFFFh stays
  // beyond the end and is refused. The address grows with each step, so the walk ends even on
  // garbage.
  uint32_t mcb = firstMcb_;
  while (mcb < endSegment_) {
    const Mcb m = read(static_cast<uint16_t>(mcb));
    if (m.type != kMiddle && m.type != kLast) return {};
    const uint32_t next = mcb + 1 + m.size;
    if (next > endSegment_) return {};
    out.push_back({static_cast<uint16_t>(mcb), static_cast<uint16_t>(mcb + 1), m.size, m.owner,
                   m.type == kLast});
    // The last block must end exactly at endSegment_; a chain that stops short counts as broken.
    if (m.type == kLast) return next == endSegment_ ? out : std::vector<ArenaBlock>{};
    mcb = next;
  }
  return {};
}

bool DosArena::chainIntact() const { return !blocks().empty(); }

bool DosArena::validMcb(uint16_t mcb) const {
  // Accepts just the headers the walk reaches, so a segment inside a block is refused.
  for (const ArenaBlock& b : blocks())
    if (b.mcb == mcb) return true;
  return false;
}

DosOutcome DosArena::record(uint8_t function, uint16_t bx, uint16_t es, DosOutcome o) {
  log_.push_back({function, bx, es, o});
  if (o.ok) {
    // A successful allocation is keyed by the segment returned in AX, whereas the other two calls
    // use the segment passed in ES.
    if (function == 0x48) allocated_[o.ax] = bx;
    if (function == 0x49) allocated_.erase(es);
    if (function == 0x4A) allocated_[es] = bx;
  }
  return o;
}

// Joins every free block that follows a free block into it, as DOS does
// while it walks the chain.
void DosArena::mergeFreeAfter(uint16_t mcb) {
  Mcb m = read(mcb);
  while (m.type == kMiddle) {
    const uint16_t nextMcb = static_cast<uint16_t>(mcb + 1 + m.size);
    const Mcb next = read(nextMcb);
    if (next.owner != kFree) break;
    // The extra 1 is the absorbed header's own paragraph: 5 and 3 join to 9. Taking over the type
    // as well passes on the last-block mark.
    m.size = static_cast<uint16_t>(m.size + 1 + next.size);
    m.type = next.type;
  }
  write(mcb, m);
}

DosOutcome DosArena::allocate(uint16_t paragraphs) {
  if (!chainIntact()) return record(0x48, paragraphs, 0, {false, dos_error::kArenaTrashed, 0});
  uint16_t largest = 0;
  uint16_t mcb = firstMcb_;
  for (;;) {
    Mcb m = read(mcb);
    if (m.owner == kFree) {
      mergeFreeAfter(mcb);
      // Read again because the merge changed the block in memory, not in this copy.
      m = read(mcb);
      if (m.size >= paragraphs) {
        if (m.size > paragraphs) {
          const uint16_t rest = static_cast<uint16_t>(mcb + 1 + paragraphs);
          // The remainder needs a header too: taking 4 of 10 leaves 5, and taking 4 of 5 leaves a
          // valid block of size 0. It inherits the old type, so the last-block mark stays at the
          // end of the chain.
          write(rest, {m.type, kFree, static_cast<uint16_t>(m.size - paragraphs - 1)});
          m.type = kMiddle;
        }
        write(mcb, {m.type, owner_, paragraphs});
        return record(0x48, paragraphs, 0, {true, static_cast<uint16_t>(mcb + 1), 0});
      }
      largest = std::max(largest, m.size);
    }
    if (m.type == kLast) break;
    mcb = static_cast<uint16_t>(mcb + 1 + m.size);
  }
  return record(0x48, paragraphs, 0, {false, dos_error::kNotEnoughMemory, largest});
}

DosOutcome DosArena::release(uint16_t segment) {
  // Segment 0 wraps to FFFFh, which no block in the chain can have, so it is refused as invalid.
  const uint16_t mcb = static_cast<uint16_t>(segment - 1);
  if (!chainIntact()) return record(0x49, 0, segment, {false, dos_error::kArenaTrashed, 0});
  if (!validMcb(mcb)) return record(0x49, 0, segment, {false, dos_error::kInvalidBlock, 0});
  Mcb m = read(mcb);
  // Neighbours are not joined here; a later allocate or resize does that when it reaches them.
  m.owner = kFree;
  write(mcb, m);
  return record(0x49, 0, segment, {true, segment, 0});
}

DosOutcome DosArena::resize(uint16_t segment, uint16_t paragraphs) {
  const uint16_t mcb = static_cast<uint16_t>(segment - 1);
  if (!chainIntact())
    return record(0x4A, paragraphs, segment, {false, dos_error::kArenaTrashed, 0});
  if (!validMcb(mcb))
    return record(0x4A, paragraphs, segment, {false, dos_error::kInvalidBlock, 0});

  Mcb m = read(mcb);
  // Free blocks that follow can be taken in.
  uint16_t available = m.size;
  if (m.type == kMiddle) {
    const uint16_t nextMcb = static_cast<uint16_t>(mcb + 1 + m.size);
    if (read(nextMcb).owner == kFree) {
      mergeFreeAfter(nextMcb);
      const Mcb next = read(nextMcb);
      // With 10 paragraphs followed by free blocks of 4 and 3, the merge gives 8 and 10 + 1 + 8 =
      // 19 are available. Growing to 15 takes in all 19, and the split below gives back a free
      // block of 3.
      available = static_cast<uint16_t>(m.size + 1 + next.size);
      if (paragraphs > m.size) {
        if (paragraphs > available)
          return record(0x4A, paragraphs, segment,
                        {false, dos_error::kNotEnoughMemory, available});
        m.size = available;
        m.type = next.type;
      }
    }
  }
  // Reached with too large a request just when no free block follows, so the present size is the
  // most on offer.
  if (paragraphs > m.size)
    return record(0x4A, paragraphs, segment, {false, dos_error::kNotEnoughMemory, m.size});
  if (paragraphs < m.size) {
    const uint16_t rest = static_cast<uint16_t>(mcb + 1 + paragraphs);
    write(rest, {m.type, kFree, static_cast<uint16_t>(m.size - paragraphs - 1)});
    m.type = kMiddle;
  }
  m.size = paragraphs;
  write(mcb, m);
  return record(0x4A, paragraphs, segment, {true, segment, 0});
}

std::string DosArena::describe() const {
  std::string out;
  char line[96];
  for (const ArenaBlock& b : blocks()) {
    std::snprintf(line, sizeof line, "%04X: %5u paragraphs, owner %04X%s\n", b.segment,
                  b.paragraphs, b.owner, b.last ? " (last)" : "");
    out += line;
  }
  // An intact chain has at least one block, so empty text means a broken one.
  return out.empty() ? "(memory control blocks destroyed)\n" : out;
}

}  // namespace pc

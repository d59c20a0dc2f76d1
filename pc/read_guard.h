// Which memory a driver call may read. A host that checks reads arms the
// guard with the ranges before a call; every read the driver makes through
// its platform is checked against them, and the first address outside is
// kept for the host to report once the call has returned (the driver runs
// on, reading what is there: the simulated memory covers every address a
// segment:offset pair can form).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

// A half-open range of linear addresses.
struct MemoryRange {
  uint32_t begin = 0;
  uint32_t end = 0;
  bool contains(uint32_t a) const { return a >= begin && a < end; }
  bool operator==(const MemoryRange&) const = default;
};

class ReadGuard {
 public:
  void arm(std::vector<MemoryRange> ranges) {
    ranges_ = std::move(ranges);
    violation_.reset();
    armed_ = true;
  }
  void disarm() { armed_ = false; }
  bool armed() const { return armed_; }

  bool allows(uint32_t linear) const { return rangeOf(linear) != nullptr; }
  // The first range that holds the address, or null.
  const MemoryRange* rangeOf(uint32_t linear) const {
    for (const MemoryRange& r : ranges_)
      if (r.contains(linear)) return &r;
    return nullptr;
  }
  void check(uint32_t linear) {
    if (armed_ && !violation_ && !allows(linear)) violation_ = linear;
  }
  // The first address read outside the ranges since arm().
  std::optional<uint32_t> violation() const { return violation_; }

 private:
  std::vector<MemoryRange> ranges_;
  std::optional<uint32_t> violation_;
  bool armed_ = false;
};

}  // namespace pc

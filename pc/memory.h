// Real-mode memory of the simulated PC: 1 MiB plus the 64 KiB a segment
// just below the top can reach, addressed as segment:offset.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pc {

constexpr uint32_t kMemoryBytes = 0x110000;

inline uint32_t linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 4) + offset;
}

class Memory {
 public:
  Memory() : bytes_(kMemoryBytes, 0) {}

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

  uint8_t read8(uint16_t seg, uint16_t off) const { return bytes_[linear(seg, off)]; }
  void write8(uint16_t seg, uint16_t off, uint8_t v) { bytes_[linear(seg, off)] = v; }
  // Word accesses wrap their second byte within the segment.
  uint16_t read16(uint16_t seg, uint16_t off) const {
    return static_cast<uint16_t>(read8(seg, off) | (read8(seg, static_cast<uint16_t>(off + 1)) << 8));
  }
  void write16(uint16_t seg, uint16_t off, uint16_t v) {
    write8(seg, off, static_cast<uint8_t>(v));
    write8(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(v >> 8));
  }

  std::span<uint8_t> bytes(uint32_t linearAddress, std::size_t count) {
    return {bytes_.data() + linearAddress, count};
  }
  std::span<const uint8_t> bytes(uint32_t linearAddress, std::size_t count) const {
    return {bytes_.data() + linearAddress, count};
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pc

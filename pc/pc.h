// The simulated PC the driver runs against: memory, the DOS memory arena,
// BIOS video, the board's port log, the DOS console and the interrupt flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios_video.h"
#include "pc/dos_arena.h"
#include "pc/memory.h"
#include "pc/read_guard.h"

namespace pc {

// Conventional memory handed out by DOS: from the first control block to
// the video window at 0xA000.
constexpr uint16_t kArenaFirstMcb = 0x0100;
constexpr uint16_t kArenaEnd = 0xA000;
constexpr uint16_t kFrameBufferSegment = 0xA000;
constexpr uint16_t kFrameBufferBytes = 64000;
constexpr uint16_t kTextSegment = 0xB000;

struct PortWrite {
  uint16_t port;
  uint16_t value;
  uint8_t bytes;  // 1 or 2
  bool operator==(const PortWrite&) const = default;
};

enum class InterruptEvent : uint8_t { Masked, Enabled };

class Pc {
 public:
  Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Memory memory;
  DosArena dos;
  BiosVideo bios;
  std::vector<PortWrite> ports;
  std::string console;
  bool interruptsEnabled = true;
  std::vector<InterruptEvent> interruptLog;
  // Armed by a host that checks what a call reads (see read_guard.h).
  ReadGuard readGuard;

  void portOut(uint16_t port, uint16_t value, uint8_t bytes);
  // DOS 09h: prints the '$'-terminated text at seg:off.
  void dosPrint(uint16_t seg, uint16_t off);
  void setInterrupts(bool enabled);
};

}  // namespace pc

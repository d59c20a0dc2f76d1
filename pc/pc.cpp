#include "pc/pc.h"

namespace pc {

namespace {
constexpr const char* kPrompt = "C:\\>";
constexpr std::size_t kMaxPrint = 0x10000;
}  // namespace

Pc::Pc() : dos(memory, kArenaFirstMcb, kArenaEnd), bios(memory) {
  // The text screen as the host found it: a prompt on a blank page.
  bios.setMode(7);
  for (uint16_t i = 0; kPrompt[i] != 0; ++i) memory.write16(kTextSegment, i * 2, 0x0700 | kPrompt[i]);
  bios.setCursor(0, 0, 4);
}

void Pc::portOut(uint16_t port, uint16_t value, uint8_t bytes) {
  ports.push_back({port, value, bytes});
}

void Pc::dosPrint(uint16_t seg, uint16_t off) {
  for (std::size_t i = 0; i < kMaxPrint; ++i) {
    const char c = static_cast<char>(memory.read8(seg, static_cast<uint16_t>(off + i)));
    if (c == '$') return;
    console.push_back(c);
  }
}

void Pc::setInterrupts(bool enabled) {
  interruptLog.push_back(enabled ? InterruptEvent::Enabled : InterruptEvent::Masked);
  interruptsEnabled = enabled;
}

}  // namespace pc

// The native host: the driver compiled for this machine, bound to the
// simulated PC. Its state is one static record, so one native host lives at
// a time.
#include <cstdio>
#include <stdexcept>

#include "host/host.h"
#include "host/slot_catalog.h"
#include "platform/native/native_binding.h"
#include "shell/dispatch.h"

namespace wy700::host {

namespace {
bool nativeHostAlive = false;

class NativeHost final : public Host {
 public:
  NativeHost() {
    if (nativeHostAlive) throw std::logic_error("only one native host can exist at a time");
    allocateDriverBlock(platform::imageLoadParagraphs());
    platform::bindNative(machine_, {driverSegment_});
    nativeHostAlive = true;
  }
  ~NativeHost() override {
    platform::unbindNative();
    nativeHostAlive = false;
  }

  std::string_view kind() const override { return "native"; }
#if defined(WY700_READ_GUARD)
  bool guardsReads() const override { return guarding_; }
  void guardReads(bool on) override { guarding_ = on; }
#endif

 protected:
  CallResult rawEntry(FarPtr block) override {
    const uint16_t args[2] = {block.segment, block.offset};
    arm();
    const uint32_t dxax = DriverEntry(args);
    checkReads(-1);
    return split(dxax);
  }

  CallResult rawCall(int slot, std::span<const uint16_t> args) override {
    uint16_t words[MAX_ARGUMENT_WORDS] = {};
    for (std::size_t i = 0; i < args.size() && i < MAX_ARGUMENT_WORDS; ++i) words[i] = args[i];
    arm();
    const uint32_t dxax = dispatchSlot(static_cast<uint16_t>(slot), words);
    checkReads(slot);
    return split(dxax);
  }

 private:
  void arm() {
    if (guarding_) platform::armReadGuard(driverReadableRanges());
  }

  // Fails the call, as the image host fails one that breaks the calling
  // convention, when it read memory it neither owns nor was handed (slot
  // -1: the handshake).
  void checkReads(int slot) {
    if (!guarding_) return;
    const std::optional<uint32_t> stray = platform::disarmReadGuard();
    if (!stray) return;
    char address[16];
    std::snprintf(address, sizeof address, "%05X", *stray);
    throw std::runtime_error("native host: " + callName(slot) + ": read linear " + address +
                             ", outside the memory it owns or was handed");
  }

  static CallResult split(uint32_t dxax) {
    return {static_cast<uint16_t>(dxax), static_cast<uint16_t>(dxax >> 16)};
  }

#if defined(WY700_READ_GUARD)
  bool guarding_ = true;
#else
  static constexpr bool guarding_ = false;
#endif
};
}  // namespace

std::unique_ptr<Host> makeNativeHost() { return std::make_unique<NativeHost>(); }

}  // namespace wy700::host

// The host interface: how a host program loads the driver, performs the
// handshake, calls its slots and looks at the simulated PC afterwards.
// One interface, two implementations: the native build and the DOS image.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace wy700::host {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool operator==(const FarPtr&) const = default;
  uint32_t linear() const { return pc::linear(segment, offset); }
};

// DX:AX after a call.
struct CallResult {
  uint16_t ax = 0;
  uint16_t dx = 0;
  uint32_t dxax() const { return (static_cast<uint32_t>(dx) << 16) | ax; }
};

struct HandshakeBlock {
  uint16_t driverCode = 0;
  uint16_t tableOffset = 0;
  uint16_t tableSegment = 0;
  uint16_t hostMagic = 0;
  uint16_t deviceInfo = 0;
  bool operator==(const HandshakeBlock&) const = default;
};

struct HandshakeResult {
  uint16_t size = 0;  // the driver's size in paragraphs (AX)
  HandshakeBlock block;
};

// A half-open range of linear addresses.
using MemoryRange = pc::MemoryRange;

class Host {
 public:
  virtual ~Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  virtual std::string_view kind() const = 0;  // "native" or "image"

  // The host's stack block; a call starts with SP at its top.
  static constexpr uint16_t kHostStackParagraphs = 0x40;

  // The handshake: a HandshakeBlock in host memory with hostMagic and the
  // given initial fifth word, a far call to the entry, the block read back.
  HandshakeResult handshake(uint16_t hostMagic = 0xA55A, uint16_t deviceInfo = 0);
  // The same with a block the caller placed (ten bytes).
  HandshakeResult handshakeWith(FarPtr block);
  FarPtr placeHandshakeBlock(uint16_t hostMagic, uint16_t deviceInfo);

  // Calls slot 0..51 with its argument words in push order (first pushed
  // first). The number of words must be the slot's.
  CallResult call(int slot, std::span<const uint16_t> args);
  CallResult call(int slot, std::initializer_list<uint16_t> args) {
    return call(slot, std::span<const uint16_t>(args.begin(), args.size()));
  }
  // By name, as in the dispatch table.
  CallResult call(std::string_view name, std::initializer_list<uint16_t> args);

  // Host memory: data the host hands the driver, in the host's own block.
  FarPtr place(std::span<const uint8_t> bytes);
  FarPtr placeAt(uint16_t offset, std::span<const uint8_t> bytes);  // in the data segment
  FarPtr cell(std::size_t bytes, uint8_t fill = 0xCC);
  FarPtr countedString(std::string_view text);  // count byte + characters
  FarPtr cString(std::string_view text);        // characters + NUL
  void forgetPlacements();                      // start placing from offset 0 again
  uint32_t placedBytes() const { return nextPlacement_; }  // the end of what was placed since
  uint8_t read8(FarPtr at) const;
  uint16_t read16(FarPtr at) const;
  uint16_t hostDataSegment() const { return hostData_; }
  uint16_t hostStackSegment() const { return hostStack_; }

  // What the driver did to the machine.
  std::span<const uint8_t> frameBuffer() const;
  std::span<const uint8_t> textBuffer() const;  // all 64 KB at 0xB000
  const std::vector<pc::PortWrite>& portLog() const { return machine_.ports; }
  const std::string& console() const { return machine_.console; }
  std::vector<pc::ArenaBlock> arena() const { return machine_.dos.blocks(); }
  pc::Pc& machine() { return machine_; }
  const pc::Pc& machine() const { return machine_; }
  uint16_t driverSegment() const { return driverSegment_; }

  // Memory the driver may write during a call, apart from the out-cells a
  // test handed it: the frame buffer, the text buffers (blanked on close),
  // the driver's own block, every block it allocated, the DOS control
  // blocks and the host's stack below the caller's stack pointer.
  std::vector<MemoryRange> driverWritableRanges() const;

  // Memory a call may read: the driver's own block and every block it
  // allocated, the frame buffer, the text buffers, the host's stack, the
  // host's data block (where place() puts what it hands the driver), the
  // handshake block during the handshake, and what handIn() declared. Both
  // hosts fail a call that reads anywhere else.
  std::vector<MemoryRange> driverReadableRanges() const;
  // Whether this host fails a call that reads outside those ranges (with a
  // std::runtime_error whose message says "linear XXXXX, outside the
  // memory it owns or was handed").
  virtual bool guardsReads() const { return false; }
  // Turns a host's read guard off and on again (benchmarks time the
  // driver, not the guard; on by default where a host has one).
  virtual void guardReads(bool) {}
  // Declares `bytes` bytes at `at` (the offset wrapping within the segment)
  // handed to the driver, until forgetPlacements().
  void handIn(FarPtr at, std::size_t bytes);
  // The same for the whole segment of every far pointer among a call's
  // argument words (reads through a pointer wrap within its segment): for
  // callers that pass pointers without knowing what lies behind them.
  void handInPointerSegments(int slot, std::span<const uint16_t> args);

  // Instructions the last call executed (image host); 0 where not counted.
  virtual uint64_t lastInstructionCount() const { return 0; }
  // Of those, the divisions (div, idiv) and multiplications (mul, imul).
  virtual uint64_t lastDivisionCount() const { return 0; }
  virtual uint64_t lastMultiplicationCount() const { return 0; }
  virtual void countInstructions(bool) {}

 protected:
  Host();
  // Subclasses load the driver into a block of this many paragraphs.
  void allocateDriverBlock(uint16_t paragraphs);
  virtual CallResult rawEntry(FarPtr block) = 0;
  virtual CallResult rawCall(int slot, std::span<const uint16_t> args) = 0;

  pc::Pc machine_;
  uint16_t hostData_ = 0;
  uint16_t hostStack_ = 0;
  uint16_t driverSegment_ = 0;

 private:
  uint32_t nextPlacement_ = 0;
  uint16_t driverParagraphs_ = 0;
  std::vector<MemoryRange> handedIn_;
};

// Host kinds: "native" and "image". The image host loads `imagePath`, or
// the built WY700.DRV when it is empty.
std::unique_ptr<Host> makeHost(std::string_view kind, const std::string& imagePath = "");
std::string defaultImagePath();

}  // namespace wy700::host

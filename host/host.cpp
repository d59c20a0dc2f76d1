/*
 * Sets up the host's side of a simulated PC: a 64 KB data block and a stack, then the driver's
 * block. Test data is laid out in the data block by a bump allocator, and its far pointers go to
 * the driver through the handshake or a checked slot call. The two range lists at the end say
 * which memory the driver may write and read; handedIn_ adds the areas passed to it by pointer,
 * and only to the readable list.
 */
#include "host/host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "host/slot_catalog.h"

namespace wy700::host {

namespace {
constexpr uint16_t kHostDataParagraphs = 0x1000;  // one whole 64 KB segment
constexpr uint16_t kHostPsp = 0x0008;
constexpr uint32_t kSegmentBytes = 0x10000;

MemoryRange segmentWindow(uint16_t segment) {
  const uint32_t base = pc::linear(segment, 0);
  return {base, base + kSegmentBytes};
}

// The segment window of each far pointer among a call's argument words (a
// pointer is two words, segment first; a point list's count comes before).
std::vector<MemoryRange> pointerWindows(const SlotDescription& slot, std::span<const uint16_t> args) {
  std::vector<MemoryRange> out;
  // Each index names a pointer's segment word, and its offset word must be present too: with 4
  // arguments index 2 counts, index 3 is skipped.
  for (const std::size_t segment : pointerSegmentWords(slot))
    if (segment + 2 <= args.size()) out.push_back(segmentWindow(args[segment]));
  return out;
}

}  // namespace

Host::Host() {
  machine_.dos.setOwner(kHostPsp);
  const pc::DosOutcome data = machine_.dos.allocate(kHostDataParagraphs);
  const pc::DosOutcome stack = machine_.dos.allocate(kHostStackParagraphs);
  if (!data.ok || !stack.ok) throw std::runtime_error("simulated PC: no room for the host");
  // These segments also identify the host's blocks later, when driverWritableRanges leaves them
  // out of its walk over the arena.
  hostData_ = data.ax;
  hostStack_ = stack.ax;
  machine_.dos.clearLog();
}

void Host::allocateDriverBlock(uint16_t paragraphs) {
  const pc::DosOutcome block = machine_.dos.allocate(paragraphs);
  if (!block.ok) throw std::runtime_error("simulated PC: no room for the driver");
  // Segment and size are stored only after the allocation succeeded, so a failure leaves the
  // previous values in place.
  driverSegment_ = block.ax;
  driverParagraphs_ = paragraphs;
  machine_.dos.clearLog();
}

FarPtr Host::placeHandshakeBlock(uint16_t hostMagic, uint16_t deviceInfo) {
  // The host's two values land at byte offsets 6 and 8; the three zeroed words before them are
  // read back after the handshake.
  const uint16_t words[5] = {0, 0, 0, hostMagic, deviceInfo};
  uint8_t bytes[10];
  std::memcpy(bytes, words, sizeof bytes);
  return place(bytes);
}

HandshakeResult Host::handshake(uint16_t hostMagic, uint16_t deviceInfo) {
  return handshakeWith(placeHandshakeBlock(hostMagic, deviceInfo));
}

HandshakeResult Host::handshakeWith(FarPtr block) {
  HandshakeResult r;
  // The block is handed in for the handshake only.
  const std::size_t handedBefore = handedIn_.size();
  handIn(block, 10);
  try {
    r.size = rawEntry(block).ax;
  } catch (...) {
    // Cutting the list back to its earlier length drops this block's ranges and keeps those handed
    // in before; both the normal and the throwing path must do it.
    handedIn_.resize(handedBefore);
    throw;
  }
  handedIn_.resize(handedBefore);
  // The offset wraps within the segment, as handIn assumes: for a block at FFFE, word 1 is read
  // from offset 0000.
  auto word = [&](int i) { return read16({block.segment, static_cast<uint16_t>(block.offset + 2 * i)}); };
  r.block = {word(0), word(1), word(2), word(3), word(4)};
  return r;
}

CallResult Host::call(int slot, std::span<const uint16_t> args) {
  const auto& catalog = slotCatalog();
  if (slot < 0 || slot >= static_cast<int>(catalog.size()))
    throw std::invalid_argument("no slot " + std::to_string(slot));
  const SlotDescription& slotInfo = catalog[slot];
  // A wrong argument count is refused here, before any driver code runs.
  if (static_cast<int>(args.size()) != slotInfo.words)
    throw std::invalid_argument(std::string(slotInfo.name) + " takes " + std::to_string(slotInfo.words) +
                                " argument words, not " + std::to_string(args.size()));
  return rawCall(slot, args);
}

CallResult Host::call(std::string_view name, std::initializer_list<uint16_t> args) {
  const auto slot = slotNumber(name);
  if (!slot) throw std::invalid_argument("no slot named " + std::string(name));
  return call(*slot, args);
}

// Writes at a fixed offset without moving nextPlacement_, so a later place() may overwrite these
// bytes. Offsets wrap: two bytes at FFFF go to FFFF and 0000.
FarPtr Host::placeAt(uint16_t offset, std::span<const uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    machine_.memory.write8(hostData_, static_cast<uint16_t>(offset + i), bytes[i]);
  return {hostData_, offset};
}

FarPtr Host::place(std::span<const uint8_t> bytes) {
  // After 5 bytes the next block starts at 6. A block may end exactly at 10000h: 2 bytes at FFFE
  // fit, 3 throw.
  const uint32_t start = (nextPlacement_ + 1) & ~1u;  // word-aligned
  if (start + bytes.size() > 0x10000) throw std::runtime_error("host memory full");
  nextPlacement_ = start + static_cast<uint32_t>(bytes.size());
  return placeAt(static_cast<uint16_t>(start), bytes);
}

FarPtr Host::cell(std::size_t bytes, uint8_t fill) {
  std::vector<uint8_t> v(bytes, fill);
  return place(v);
}

FarPtr Host::countedString(std::string_view text) {
  // The length goes into a single leading byte, so "AB" is stored as 02 41 42.
  if (text.size() > 255) throw std::invalid_argument("a counted string holds at most 255 bytes");
  std::vector<uint8_t> v;
  v.push_back(static_cast<uint8_t>(text.size()));
  v.insert(v.end(), text.begin(), text.end());
  return place(v);
}

FarPtr Host::cString(std::string_view text) {
  std::vector<uint8_t> v(text.begin(), text.end());
  v.push_back(0);
  return place(v);
}

void Host::forgetPlacements() {
  // The old bytes stay in memory, but the next placement starts at offset 0 and overwrites them,
  // so earlier far pointers must no longer be used.
  nextPlacement_ = 0;
  handedIn_.clear();
}

void Host::handInPointerSegments(int slot, std::span<const uint16_t> args) {
  const auto& catalog = slotCatalog();
  // Unlike call(), an unknown slot is passed over silently. Ranges added here stay until
  // forgetPlacements().
  if (slot < 0 || slot >= static_cast<int>(catalog.size())) return;
  for (const MemoryRange& w : pointerWindows(catalog[slot], args)) handedIn_.push_back(w);
}

void Host::handIn(FarPtr at, std::size_t bytes) {
  // Up to the end of the segment, then on from its offset 0.
  std::size_t left = std::min<std::size_t>(bytes, kSegmentBytes);
  uint32_t offset = at.offset;
  while (left > 0) {
    // Ten bytes at offset FFFC become 4 bytes there and 6 at offset 0. The cap of 64 KB on the
    // total keeps this to two pieces at most.
    const std::size_t piece = std::min<std::size_t>(left, kSegmentBytes - offset);
    const uint32_t begin = pc::linear(at.segment, static_cast<uint16_t>(offset));
    handedIn_.push_back({begin, begin + static_cast<uint32_t>(piece)});
    left -= piece;
    offset = 0;
  }
}

uint8_t Host::read8(FarPtr at) const { return machine_.memory.read8(at.segment, at.offset); }
uint16_t Host::read16(FarPtr at) const { return machine_.memory.read16(at.segment, at.offset); }

std::span<const uint8_t> Host::frameBuffer() const {
  return machine_.memory.bytes(pc::linear(pc::kFrameBufferSegment, 0), pc::kFrameBufferBytes);
}

std::span<const uint8_t> Host::textBuffer() const {
  return machine_.memory.bytes(pc::linear(pc::kTextSegment, 0), 0x10000);
}

std::vector<MemoryRange> Host::driverWritableRanges() const {
  std::vector<MemoryRange> out;
  const uint32_t fb = pc::linear(pc::kFrameBufferSegment, 0);
  out.push_back({fb, fb + pc::kFrameBufferBytes});
  // The text buffers the driver blanks when it closes the display.
  const uint32_t text = pc::linear(pc::kTextSegment, 0);
  // The end is exclusive, so the last two bytes of this segment are readable but not writable.
  out.push_back({text, text + 0xFFFE});
  for (const pc::ArenaBlock& b : machine_.dos.blocks()) {
    if (b.segment == hostData_ || b.segment == hostStack_) continue;
    // Owner 0 marks a free block. The driver's own block stays writable even then.
    if (b.owner == 0 && b.segment != driverSegment_) continue;
    out.push_back({pc::linear(b.segment, 0), pc::linear(b.segment, 0) + b.paragraphs * 16u});
  }
  // A memory control block fills one paragraph, hence 16 bytes.
  for (uint16_t mcb : machine_.dos.writtenMcbs()) out.push_back({pc::linear(mcb, 0), pc::linear(mcb, 16)});
  // The host's stack below the caller's stack pointer: far return address
  // and the driver's entry code.
  out.push_back({pc::linear(hostStack_, 0), pc::linear(hostStack_, 0) + kHostStackParagraphs * 16u});
  return out;
}

std::vector<MemoryRange> Host::driverReadableRanges() const {
  std::vector<MemoryRange> out;
  const uint32_t fb = pc::linear(pc::kFrameBufferSegment, 0);
  out.push_back({fb, fb + pc::kFrameBufferBytes});
  out.push_back(segmentWindow(pc::kTextSegment));
  // The host's own blocks and the one the driver was loaded into, and every
  // block in use, as allocated (a host that tramples a control block breaks
  // the chain, not what the driver may read), then as the chain lists them.
  auto block = [](uint16_t segment, uint32_t paragraphs) -> MemoryRange {
    return {pc::linear(segment, 0), pc::linear(segment, 0) + paragraphs * 16u};
  };
  // The ranges may overlap or repeat, since a block can come from several of these sources; the
  // list is a union, not a partition.
  out.push_back(block(hostData_, kHostDataParagraphs));
  out.push_back(block(hostStack_, kHostStackParagraphs));
  out.push_back(block(driverSegment_, driverParagraphs_));
  for (const auto& [segment, paragraphs] : machine_.dos.allocatedBlocks()) out.push_back(block(segment, paragraphs));
  for (const pc::ArenaBlock& b : machine_.dos.blocks())
    if (b.owner != 0) out.push_back(block(b.segment, b.paragraphs));
  out.insert(out.end(), handedIn_.begin(), handedIn_.end());
  return out;
}

}  // namespace wy700::host

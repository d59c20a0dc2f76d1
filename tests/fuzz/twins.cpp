/*
 * Runs one fuzz call on a native host and an image host and turns what happened into a single
 * verdict. apply writes the call's input bytes into its own reference copy of native memory, makes
 * the call on each host through attempt, then tests in turn for errors, result registers, stray
 * writes and machine differences; the first that fails decides. The reference copy links one call
 * to the next: strayWrite compares native memory with it and brings it up to date, so calls must
 * go through apply in sequence.
 */
#include "tests/fuzz/twins.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "image_layout.h"  // where the image keeps its state record
#include "core/driver_state.h"

namespace wy700::fuzz {

namespace {

using host::MemoryRange;

// digits is a minimum width: hex(0x5A, 2) gives 5A, while a larger value prints in full.
std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Sorted, merged and clipped to the memory's size.
std::vector<MemoryRange> merged(std::vector<MemoryRange> r, uint32_t size) {
  // The merge below looks only at the last range kept, which works because begins arrive in
  // ascending order.
  std::sort(r.begin(), r.end(), [](const MemoryRange& a, const MemoryRange& b) { return a.begin < b.begin; });
  std::vector<MemoryRange> out;
  for (MemoryRange m : r) {
    m.end = std::min(m.end, size);
    // Drops empty ranges and, after the clipping above, those that begin at or past size.
    if (m.begin >= m.end) continue;
    // Touching ranges join too, so the one-byte ranges {4, 5} and {5, 6} from addBytes become {4,
    // 6}.
    if (!out.empty() && m.begin <= out.back().end) out.back().end = std::max(out.back().end, m.end);
    else out.push_back(m);
  }
  return out;
}

// The cast wraps the offset within the segment: four bytes at 0xFFFE land at 0xFFFE, 0xFFFF, 0 and
// 1. apply and addBytes compute addresses the same way and must stay in step.
void placeBytes(host::Host& h, const Placement& p) {
  for (std::size_t i = 0; i < p.bytes.size(); ++i)
    h.machine().memory.write8(p.at.segment, static_cast<uint16_t>(p.at.offset + i), p.bytes[i]);
}

// Each byte of a placement as a one-byte range (offsets wrap in the segment).
void addBytes(std::vector<MemoryRange>& out, host::FarPtr at, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t a = pc::linear(at.segment, static_cast<uint16_t>(at.offset + i));
    out.push_back({a, a + 1});
  }
}

// A guard failure is told from other exceptions only by this wording, so it must match the message
// the host throws.
bool isReadViolation(const std::string& message) {
  return message.find("outside the memory it owns or was handed") != std::string::npos;
}

// Logs of different length are unequal, because std::equal gets both ends. Only the fields listed
// here count.
bool sameDosLog(const std::vector<pc::DosCallRecord>& a, const std::vector<pc::DosCallRecord>& b) {
  auto same = [](const pc::DosCallRecord& x, const pc::DosCallRecord& y) {
    return x.function == y.function && x.bx == y.bx && x.es == y.es && x.outcome.ok == y.outcome.ok &&
           x.outcome.ax == y.outcome.ax && x.outcome.bx == y.outcome.bx;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

constexpr std::size_t kWritersSlot = offsetof(DriverState, writersSlot);
}  // namespace

const char* verdictName(Verdict v) {
  switch (v) {
    case Verdict::Agree: return "agree";
    case Verdict::Mismatch: return "mismatch";
    case Verdict::GuardViolation: return "guard violation";
    case Verdict::Fault: return "fault";
  }
  return "?";
}

TwinHosts::TwinHosts() {
  // The native host first: only one may exist at a time, and the previous
  // pair is gone by now.
  native_ = host::makeHost("native");
  image_ = host::makeHost("image");
  // Comes before the snapshot below, so that what the handshake changed is already part of
  // reference_.
  for (host::Host* h : {native_.get(), image_.get()}) h->handshake(0xA55A, 0);
  image_->countInstructions(true);  // so a run can name its largest call
  const auto& m = native_->machine().memory;
  reference_.assign(m.data(), m.data() + m.size());
}

TwinHosts::~TwinHosts() {
  image_.reset();
  native_.reset();
}

TwinHosts::Attempt TwinHosts::attempt(host::Host& h, const FuzzCall& call) {
  Attempt a;
  try {
    // Ranges handed in for the previous call must not count as handed in for this one.
    h.forgetPlacements();
    for (const Placement& p : call.placements) {
      placeBytes(h, p);
      h.handIn(p.at, p.bytes.size());
    }
    if (call.handshake) a.result.ax = h.handshake(call.magic, call.deviceInfo).size;
    else a.result = h.call(call.slot, call.words);
  } catch (const std::exception& e) {
    a.error = e.what();
  }
  return a;
}

Outcome TwinHosts::apply(const FuzzCall& call) {
  // Taken before the call because the call itself may change which ranges are writable; strayWrite
  // accepts the ranges from both moments.
  const std::vector<MemoryRange> writableBefore = native_->driverWritableRanges();
  // The host's own writes go into the reference first, or strayWrite would blame the driver for
  // them. Where placements overlap the later one wins, as in attempt.
  for (const Placement& p : call.placements)
    for (std::size_t i = 0; i < p.bytes.size(); ++i)
      reference_[pc::linear(p.at.segment, static_cast<uint16_t>(p.at.offset + i))] = p.bytes[i];
  const Attempt n = attempt(*native_, call);
  // Runs even when the native call failed, so that the detail can give both messages or say that
  // only one host failed.
  const Attempt i = attempt(*image_, call);
  if (!n.error.empty() || !i.error.empty()) {
    const bool guard = isReadViolation(n.error) || isReadViolation(i.error);
    std::string detail;
    if (!n.error.empty()) detail += n.error;
    if (!i.error.empty()) detail += (detail.empty() ? "" : "; ") + i.error;
    if (n.error.empty() != i.error.empty()) detail += " (the other host returned)";
    return {guard ? Verdict::GuardViolation : Verdict::Fault, detail};
  }
  if (n.result.ax != i.result.ax || n.result.dx != i.result.dx)
    return {Verdict::Mismatch, "results differ: native DX:AX " + hex(n.result.dxax(), 8) + ", image " +
                                   hex(i.result.dxax(), 8)};
  bool drew = false;
  if (std::string stray = strayWrite(call, writableBefore, drew); !stray.empty())
    return {Verdict::GuardViolation, stray};
  if (std::string diff = compare(); !diff.empty()) return {Verdict::Mismatch, diff};
  // Only agreement reports drew and the instruction count; the other verdicts leave them at their
  // defaults.
  return {Verdict::Agree, "", drew, image_->lastInstructionCount()};
}

// The memory guard on the native machine (the comparison extends it to the
// image): nothing outside what the driver may write before or after the
// call, and the out-cells it was handed, may have changed.
std::string TwinHosts::strayWrite(const FuzzCall& call, const std::vector<MemoryRange>& writableBefore, bool& drew) {
  const pc::Memory& m = native_->machine().memory;
  const uint32_t fb = pc::linear(pc::kFrameBufferSegment, 0);
  // Must precede the loop below, which copies writable memory into reference_ and would hide the
  // drawing.
  drew = std::memcmp(m.data() + fb, reference_.data() + fb, pc::kFrameBufferBytes) != 0;
  const auto size = static_cast<uint32_t>(m.size());
  std::vector<MemoryRange> allowed = writableBefore;
  for (const MemoryRange& r : native_->driverWritableRanges()) allowed.push_back(r);
  for (const Placement& p : call.placements)
    if (p.outCell) addBytes(allowed, p.at, p.bytes.size());
  if (call.handshake) addBytes(allowed, {native_->hostDataSegment(), 0}, 10);  // where the tool puts the block
  allowed = merged(std::move(allowed), size);
  const uint8_t* now = m.data();
  uint32_t at = 0;
  std::string found;
  // Checks the gaps between allowed ranges, with one extra pass for the tail. With ranges 10-20
  // and 30-40 in 100 bytes, it compares 0-10, 20-30 and 40-100.
  for (std::size_t k = 0; k <= allowed.size(); ++k) {
    const uint32_t end = k < allowed.size() ? allowed[k].begin : size;
    if (at < end && std::memcmp(now + at, reference_.data() + at, end - at) != 0) {
      const auto d = std::mismatch(now + at, now + end, reference_.data() + at);
      const auto where = static_cast<uint32_t>(d.first - now);
      found = "stray write at linear " + hex(where, 5) + ": " + hex(*d.second, 2) + " -> " + hex(*d.first, 2);
      break;
    }
    if (k < allowed.size()) {
      // Permitted changes become the baseline for the next call.
      std::memcpy(reference_.data() + allowed[k].begin, now + allowed[k].begin, allowed[k].end - allowed[k].begin);
      at = allowed[k].end;
    }
  }
  // The loop stopped at the first stray byte, leaving later ranges uncopied, so the whole memory
  // is taken over.
  if (!found.empty()) reference_.assign(now, now + size);  // report once
  return found;
}

// Returns the first difference found, or an empty string when the machines agree.
std::string TwinHosts::compare() const {
  const pc::Pc& n = native_->machine();
  const pc::Pc& i = image_->machine();
  if (n.ports != i.ports) return "port logs differ";
  if (n.console != i.console) return "consoles differ";
  if (n.interruptLog != i.interruptLog) return "interrupt logs differ";
  if (n.interruptsEnabled != i.interruptsEnabled) return "interrupt flags differ";
  if (!sameDosLog(n.dos.log(), i.dos.log())) return "DOS call logs differ";
  if (!(n.bios.state() == i.bios.state())) return "BIOS video states differ";
  if (native_->arena() != image_->arena()) return "DOS arenas differ";

  // The state records, but for the bytes of the writers pointer.
  const uint8_t* native = reinterpret_cast<const uint8_t*>(&state);
  const uint8_t* image = i.memory.data() + pc::linear(image_->driverSegment(), WY700_IMAGE_STATE_OFFSET);
  for (std::size_t k = 0; k < sizeof(DriverState); ++k) {
    // Skips eight bytes from the field's offset; comparison resumes at kWritersSlot + 8.
    if (k >= kWritersSlot && k < kWritersSlot + 8) continue;
    // Comparing byte by byte requires both builds to lay the record out identically.
    if (native[k] != image[k])
      return "state records differ at byte " + std::to_string(k) + ": native " + hex(native[k], 2) + ", image " +
             hex(image[k], 2);
  }

  // All memory but the driver's block (the native build keeps its state
  // elsewhere) and the host stack the image runs on.
  const std::vector<MemoryRange> skip = merged(
      {{pc::linear(image_->driverSegment(), 0), pc::linear(image_->driverSegment(), 0) + WY700_IMAGE_LOAD_PARAGRAPHS * 16u},
       {pc::linear(image_->hostStackSegment(), 0),
        pc::linear(image_->hostStackSegment(), 0) + host::Host::kHostStackParagraphs * 16u}},
      static_cast<uint32_t>(n.memory.size()));
  const uint8_t* a = n.memory.data();
  const uint8_t* b = i.memory.data();
  uint32_t at = 0;
  // Walks the gaps between skipped ranges as strayWrite does, the last pass covering the memory
  // after them.
  for (std::size_t k = 0; k <= skip.size(); ++k) {
    const uint32_t end = k < skip.size() ? skip[k].begin : static_cast<uint32_t>(n.memory.size());
    if (at < end && std::memcmp(a + at, b + at, end - at) != 0) {
      const auto d = std::mismatch(a + at, a + end, b + at);
      const auto where = static_cast<uint32_t>(d.first - a);
      return "memory differs at linear " + hex(where, 5) + ": native " + hex(*d.first, 2) + ", image " +
             hex(*d.second, 2);
    }
    if (k < skip.size()) at = skip[k].end;
  }
  return "";
}

}  // namespace wy700::fuzz

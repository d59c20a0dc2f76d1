/*
 * Performs a parsed script on a host: after an opening handshake, std::visit sends each statement
 * to the perform overload for its type. Calls to the driver and handshakes replace last_, which
 * the result and value expectations then read, so an expectation always speaks of the most recent
 * call. Bytes put down by a place statement wait in placed_ until the next call hands them to the
 * host. A failed expectation is added to the outcome and the run goes on, while an exception ends
 * it with an error.
 */
#include "tools/script/runner.h"

#include <bit>
#include <cstdio>
#include <exception>

#include "tools/png_writer.h"
#include "tools/script/lexer.h"
#include "tools/script/warnings.h"

namespace wy700::script {

namespace {

using host::ArgKind;
using host::FarPtr;

// Padded with zeros to four digits, so 10 gives 0x000A; the six characters and the terminator fit
// the buffer.
std::string hex4(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}
std::string hex2(uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}
std::string farText(FarPtr p) { return hex4(p.segment) + ":" + hex4(p.offset); }

// Eight pixels share a byte, leftmost in bit 7: x = 10 lies in byte 1 of its row, and 7 - 10 % 8 =
// 5 shifts its bit down to bit 0. Coordinates are not checked here, so they must be on the screen.
bool pixelOf(std::span<const uint8_t> fb, int x, int y) {
  return (fb[y * (tools::kScreenWidth / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// One value read back after a call, kept with its address so that an expectation can also record
// where it lay.
struct Reported {
  ReportedName name;
  uint16_t value;
  FarPtr at;  // where the call left it
};

// What the last call handed back.
struct LastCall {
  ResultKind kind = ResultKind::Size;
  host::CallResult result;
  std::vector<Reported> values;
};

// Keeps the state of a single run. The script, host and options are held by reference and must
// outlive it.
class Runner {
 public:
  Runner(const Script& script, host::Host& host, const RunOptions& options)
      : script_(script), host_(host), options_(options) {
    // Stays empty without a warnings stream, and the calls test for that before using it.
    if (options.warnings != nullptr) warnings_.emplace(script, *options.warnings);
  }

  // The start handshake comes before any statement, while current_ is still null; trace and count
  // then label their line with the script's name alone.
  RunOutcome run() {
    try {
      handshake(0xA55A, 0);
      trace("(start) Entry 0xA55A");
      count("(start) Entry 0xA55A");
    } catch (const std::exception& e) {
      outcome_.error = ScriptError{script_.name, 0, std::string("the handshake failed: ") + e.what()};
      return outcome_;
    }
    for (const Statement& st : script_.statements) {
      current_ = &st;
      try {
        std::visit([this](const auto& action) { perform(action); }, st.action);
        // Reached when perform returns, so a failed expectation counts as performed but a
        // statement that threw does not.
        if (options_.progress != nullptr) options_.progress->fetch_add(1, std::memory_order_relaxed);
      } catch (const std::exception& e) {
        outcome_.error = ScriptError{script_.fileOf(st), st.line, e.what()};
        break;
      }
    }
    if (options_.counts != nullptr)
      *options_.counts << script_.name << ": " << totalInstructions_ << " instructions in " << calls_
                       << " calls\n";
    return outcome_;
  }

 private:
  // ---- calls ----

  void perform(const SlotCall& call) {
    // The earlier call's placements are dropped before this call adds its own through handIn, cell
    // and place.
    host_.forgetPlacements();
    handOverPlaced();
    std::vector<uint16_t> words;
    struct Cell {
      FarPtr at;
      ArgKind kind;
      std::string name;
    };
    // Output cells in argument order; they are read back after the call.
    std::vector<Cell> cells;
    std::string placedNote;
    // A far pointer takes two argument words, segment first.
    auto push = [&](FarPtr p) {
      words.push_back(p.segment);
      words.push_back(p.offset);
    };
    // The catalog supplies the argument names by position, so it must describe at least as many
    // arguments as the call has.
    const auto& described = host::slotCatalog()[call.slot].args;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
      const SlotArg& a = call.args[i];
      const std::string& name = described[i].name;
      switch (a.kind) {
        case ArgKind::Word:
        case ArgKind::Int: words.push_back(a.word); break;
        case ArgKind::Out16:
        case ArgKind::Out8:
        case ArgKind::OutRows: {
          // Sizes in bytes: a 16-bit value takes 2, an 8-bit value 1, and OutRows three words, 6.
          const std::size_t size = a.kind == ArgKind::Out16 ? 2 : a.kind == ArgKind::Out8 ? 1 : 6;
          const FarPtr p = host_.cell(size, kPaddingByte);
          cells.push_back({p, a.kind, name});
          push(p);
          break;
        }
        // Points pass their word ahead of the pointer, then share the placing code below: word,
        // segment, offset.
        case ArgKind::Points: words.push_back(a.word); [[fallthrough]];
        case ArgKind::CountedString:
        case ArgKind::CString:
        case ArgKind::Bitmap: {
          std::vector<uint8_t> bytes = a.bytes;
          // Padding goes on a copy, leaving the script's own bytes unchanged.
          bytes.insert(bytes.end(), kPaddingBytes, kPaddingByte);
          const FarPtr p = host_.place(bytes);
          placedNote += "  " + name + "@" + farText(p);
          push(p);
          break;
        }
      }
    }
    // Has to run before the call, while the host is still in the state the call will meet.
    if (warnings_) warnings_->before(host_, *current_, call.slot, words, &call);
    last_ = {resultKind(call.slot), host_.call(call.slot, words), {}};
    const std::vector<ReportedName> names = reportedNames(call.slot);
    // Runs across all cells, since one OutRows cell uses up three names; reportedNames must list
    // them in the order of the cells.
    std::size_t n = 0;
    for (const Cell& c : cells) {
      if (c.kind == ArgKind::Out8) {
        last_.values.push_back({names[n++], host_.read8(c.at), c.at});
        continue;
      }
      const int words16 = c.kind == ArgKind::OutRows ? 3 : 1;
      for (int i = 0; i < words16; ++i) {
        // An OutRows cell at offset 0x0010 is read at 0x0010, 0x0012 and 0x0014, each word
        // becoming a reported value of its own.
        const FarPtr at{c.at.segment, static_cast<uint16_t>(c.at.offset + 2 * i)};
        last_.values.push_back({names[n++], host_.read16(at), at});
      }
    }
    // Follows the loop above because warnings and trace both read last_.values.
    warnAfter(call.slot, words);
    trace(current_->source, placedNote);
    count(current_->source);
  }

  void perform(const RawCall& call) {
    host_.forgetPlacements();
    // What `place` put down is exactly what the call was handed; without
    // it the tool cannot know what lies behind a raw pointer, and the
    // driver may read the whole segment each one names.
    if (placed_.empty()) host_.handInPointerSegments(call.slot, call.words);
    // Clears placed_, so the test for an empty list has to come first.
    handOverPlaced();
    if (warnings_) warnings_->before(host_, *current_, call.slot, call.words, nullptr);
    // A raw call has no described output cells, so its values are empty and a later expectation on
    // a name fails.
    last_ = {resultKind(call.slot), host_.call(call.slot, call.words), {}};
    warnAfter(call.slot, call.words);
    trace(current_->source);
    count(current_->source);
  }

  // Passes the reported values on as plain name and value pairs; last_ must already hold this
  // call's result.
  void warnAfter(int slot, std::span<const uint16_t> words) {
    if (!warnings_) return;
    std::vector<std::pair<std::string, uint16_t>> reported;
    for (const Reported& r : last_.values) reported.push_back({r.name.name, r.value});
    warnings_->after(host_, slot, words, reported, last_.result);
  }

  void perform(const PlaceBytes& p) {
    // The offset wraps at 16 bits: two bytes placed at offset 0xFFFF go to 0xFFFF and 0x0000 of
    // the same segment.
    for (std::size_t i = 0; i < p.bytes.size(); ++i)
      host_.machine().memory.write8(p.segment, static_cast<uint16_t>(p.offset + i), p.bytes[i]);
    placed_.push_back({{p.segment, p.offset}, p.bytes.size()});
  }

  // Hands what `place` put down since the last call to the next one.
  void handOverPlaced() {
    for (const auto& [at, size] : placed_) host_.handIn(at, size);
    placed_.clear();
  }

  // A scripted handshake replaces last_ just as the one at the start does.
  void perform(const EntryCall& e) {
    host_.forgetPlacements();
    handOverPlaced();
    handshake(e.magic, e.deviceInfo);
    trace(current_->source);
    count(current_->source);
  }

  void handshake(uint16_t magic, uint16_t deviceInfo) {
    const FarPtr block = host_.placeHandshakeBlock(magic, deviceInfo);
    const host::HandshakeResult r = host_.handshakeWith(block);
    const std::vector<ReportedName> names = handshakeNames();
    // The returned size is stored as ax with dx 0, which lets the Size kind format and compare it
    // like a slot's result.
    last_ = {ResultKind::Size, {r.size, 0}, {}};
    const uint16_t values[] = {r.block.driverCode, r.block.tableOffset, r.block.tableSegment,
                               r.block.deviceInfo};
    const uint16_t offsets[] = {0, 2, 4, 8};  // the words of the block
    // Names, values and offsets are matched by index, so handshakeNames may give at most four
    // names, in this order. The fourth value is read from offset 8, skipping the word at 6.
    for (std::size_t i = 0; i < names.size(); ++i)
      last_.values.push_back(
          {names[i], values[i], {block.segment, static_cast<uint16_t>(block.offset + offsets[i])}});
  }

  // The statement as written, its unprintable bytes escaped.
  void trace(std::string_view what, const std::string& note = "") {
    if (options_.trace == nullptr) return;
    // current_ is null during the start handshake, and where() would dereference it.
    std::string line = (current_ ? where() + ": " : script_.name + ": ") + showBytes(what);
    if (last_.kind != ResultKind::None)
      line += " -> " + formatResult(last_.kind, last_.result.ax, last_.result.dx);
    for (const Reported& r : last_.values)
      line += "  " + r.name.name + "=" + formatValue(r.value, r.name.style);
    *options_.trace << line << note << "\n";
  }

  void count(std::string_view what) {
    if (options_.counts == nullptr) return;
    const uint64_t n = host_.lastInstructionCount();
    // The start handshake is counted too, so the total covers more than the script's own calls.
    totalInstructions_ += n;
    ++calls_;
    *options_.counts << (current_ ? where() + ": " : script_.name + ": ") << showBytes(what)
                     << "  instructions=" << n << " divisions=" << host_.lastDivisionCount()
                     << " multiplications=" << host_.lastMultiplicationCount() << "\n";
  }

  // ---- the screen ----

  uint8_t* frameBuffer() { return host_.machine().memory.data() + pc::linear(pc::kFrameBufferSegment, 0); }

  void perform(const FillBytes& f) {
    uint8_t* fb = frameBuffer();
    for (uint32_t i = 0; i < f.count; ++i) fb[f.offset + i] = f.value;
  }

  void perform(const FillPattern& p) {
    uint8_t* fb = frameBuffer();
    for (std::size_t i = 0; i < tools::kScreenBytes; ++i) {
      // The row's parity picks the byte: 0xAA sets the even columns and 0x55 the odd ones, so set
      // pixels never touch side by side or vertically.
      const bool oddRow = (i / (tools::kScreenWidth / 8)) % 2 == 1;
      switch (p.pattern) {
        case Pattern::Zeros: fb[i] = 0x00; break;
        case Pattern::Ones: fb[i] = 0xFF; break;
        case Pattern::Checker: fb[i] = oddRow ? 0x55 : 0xAA; break;
      }
    }
  }

  // ---- expectations ----

  void failed(const std::string& message) {
    outcome_.failures.push_back(where() + ": " + message);
  }

  void perform(const ExpectPixel& e) {
    const bool got = pixelOf(host_.frameBuffer(), e.x, e.y);
    if (got != e.set)
      failed("expected pixel (" + std::to_string(e.x) + "," + std::to_string(e.y) + ") to be " +
             (e.set ? "1" : "0") + ", got " + (got ? "1" : "0"));
  }

  void perform(const ExpectPixels& e) {
    const auto fb = host_.frameBuffer();
    int n = 0;
    // Both corners are included: x from 2 to 4 on a single row tests three pixels. Reversed
    // corners test none and give 0.
    for (int y = e.y1; y <= e.y2; ++y)
      for (int x = e.x1; x <= e.x2; ++x) n += pixelOf(fb, x, y);
    if (n != e.count)
      failed("expected " + std::to_string(e.count) + " set pixels in (" + std::to_string(e.x1) + "," +
             std::to_string(e.y1) + ")-(" + std::to_string(e.x2) + "," + std::to_string(e.y2) +
             "), got " + std::to_string(n));
  }

  void perform(const ExpectFb& e) {
    const uint8_t got = host_.frameBuffer()[e.offset];
    if (got != e.value)
      failed("expected fb byte " + std::to_string(e.offset) + " to be " + hex2(e.value) + ", got " +
             hex2(got));
  }

  void perform(const ExpectResult& e) {
    const uint16_t ax = last_.result.ax, dx = last_.result.dx;
    bool same = false;
    // The script's expected kind decides what is compared. Byte ignores the high half of ax, so
    // 0x1203 matches 3; a far pointer needs its offset in ax and its segment in dx; None never
    // matches.
    switch (e.kind) {
      case ResultKind::None: break;
      case ResultKind::Word:
      case ResultKind::Size: same = ax == e.value; break;
      case ResultKind::Byte: same = (ax & 0xFF) == e.value; break;
      case ResultKind::FarPointer: same = ax == e.value && dx == e.segment; break;
    }
    if (!same)
      failed("expected result " + formatResult(e.kind, e.value, e.segment) + ", got " +
             formatResult(e.kind, ax, dx));
  }

  void perform(const ExpectReported& e) {
    // The first value of that name settles the check. Its cell is recorded before the comparison,
    // so a failed expectation is recorded as well.
    for (const Reported& r : last_.values) {
      if (r.name.name != e.name.name) continue;
      if (options_.valueCells != nullptr) options_.valueCells->push_back({current_->line, r.at.offset, r.name.byte});
      if (r.value != e.value)
        failed("expected " + e.name.name + " " + formatValue(e.value, e.name.style) + ", got " +
               formatValue(r.value, e.name.style));
      return;
    }
    failed("expected " + e.name.name + " " + formatValue(e.value, e.name.style) +
           ", got no such value from the last call");
  }

  void perform(const ExpectImage& e) {
    // Byte by byte: the differing bits of each byte are the differing pixels.
    const auto fb = host_.frameBuffer();
    const std::vector<uint8_t>& want = *e.frameBuffer;
    int differing = 0, firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < tools::kScreenBytes; ++i) {
      // XOR leaves a 1 for each pixel that differs.
      const uint8_t diff = static_cast<uint8_t>(want[i] ^ fb[i]);
      if (diff == 0) continue;
      if (differing == 0) {
        firstY = static_cast<int>(i / (tools::kScreenWidth / 8));
        // With diff 0x14 in byte column 2, three leading zeros give x = 2 * 8 + 3 = 19, and
        // popcount adds 2 to the total. This must precede the addition, as a total of 0 marks the
        // first difference.
        firstX = static_cast<int>(i % (tools::kScreenWidth / 8)) * 8 + std::countl_zero(diff);
      }
      differing += std::popcount(diff);
    }
    if (differing != 0)
      failed("expected the screen to equal " + e.path + ", got " + std::to_string(differing) +
             " differing pixels, the first at (" + std::to_string(firstX) + "," + std::to_string(firstY) +
             ")" + (options_.imageMismatch ? options_.imageMismatch(e, fb) : ""));
  }

  void perform(const SaveScreen& s) {
    if (options_.save) options_.save(s, host_.frameBuffer());
  }

  // "FILE:LINE" of the statement being performed.
  std::string where() const { return script_.fileOf(*current_) + ":" + std::to_string(current_->line); }

  void perform(const Pause&) {}  // only the kit's program holds the picture

  void perform(const ExpectConsole& e) {
    // The whole console text is compared, not just a part of it.
    const std::string& got = host_.console();
    if (got != e.text) failed("expected console " + quoteBytes(e.text) + ", got " + quoteBytes(got));
  }

  const Script& script_;
  host::Host& host_;
  const RunOptions& options_;
  std::optional<CallWarnings> warnings_;
  // Null until the first statement begins; where() needs it set.
  const Statement* current_ = nullptr;
  // Left alone by fills, place and expectations, so several expectations can check one call.
  LastCall last_;
  RunOutcome outcome_;
  std::vector<std::pair<FarPtr, std::size_t>> placed_;  // by `place`, for the next call
  uint64_t totalInstructions_ = 0;
  uint64_t calls_ = 0;
};

}  // namespace

// The style affects the text alone: 255 is 0x00FF in Hex and 255 otherwise.
std::string formatValue(uint16_t value, ValueStyle style) {
  return style == ValueStyle::Hex ? hex4(value) : std::to_string(value);
}

// A far pointer prints dx first as the segment: dx 0x1234 with ax 0x0010 gives 0x1234:0x0010. Word
// and Byte are decimal, Size is hex.
std::string formatResult(ResultKind kind, uint16_t ax, uint16_t dx) {
  switch (kind) {
    case ResultKind::None: return "-";
    case ResultKind::Word: return std::to_string(ax);
    case ResultKind::Byte: return std::to_string(ax & 0xFF);
    case ResultKind::FarPointer: return hex4(dx) + ":" + hex4(ax);
    case ResultKind::Size: return hex4(ax);
  }
  return "-";
}

RunOutcome runScript(const Script& script, host::Host& host, const RunOptions& options) {
  return Runner(script, host, options).run();
}

}  // namespace wy700::script

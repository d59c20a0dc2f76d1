/*
 * Turns jobs into the byte stream that the DOS host program runs, turns the log it writes back
 * into records, and words its failures for people. Encoding writes each job as a header, its
 * operations in order and an end mark, with one quit mark after the last job. Parsing goes the
 * other way, record by record: a load record opens a job, the records that follow are filed under
 * it, and a job-end record closes it. Numbers are little-endian in both directions.
 */
#include "host/dosbox/call_list.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace wy700::dosbox {

namespace {

constexpr std::size_t kScreenBytes = 64000;
constexpr std::size_t kConsoleNameBytes = 13;

void put8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Nothing here checks bounds by itself, so has() must confirm a record's whole size before the
// reads that take it. The bytes belong to the caller, and spans from take() point into them.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Subtracting keeps the test free of overflow, as at_ stays at or below the size while reads are
  // confirmed first.
  bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
  bool atEnd() const { return at_ == bytes_.size(); }
  uint8_t u8() { return bytes_[at_++]; }
  uint16_t u16() {
    const uint16_t v = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  uint32_t u32() {
    // Two statements fix the order of the reads; in one expression the operands could be evaluated
    // either way round.
    const uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  std::span<const uint8_t> take(std::size_t n) {
    const auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
};

void putName(std::vector<uint8_t>& out, std::string name) {
  // Shorter names are padded with NULs to a fixed 13-byte field; an 8.3 name has at most 12
  // characters, so at least one NUL ends it.
  name.resize(kConsoleNameBytes, '\0');
  out.insert(out.end(), name.begin(), name.end());
}

}  // namespace

std::string consoleFileName(std::size_t job) {
  char name[16];
  // The remainder keeps the number at three digits, so the name is always 10 characters long: job
  // 7 gives OUT007.TXT.
  std::snprintf(name, sizeof name, "OUT%03zu.TXT", job % 1000);
  return name;
}

std::vector<uint8_t> encodeCallList(std::span<const Job> jobs, uint16_t driverParagraphs, uint8_t video) {
  // Console names repeat after 1000 jobs, so a longer list would have two jobs share a file.
  if (jobs.size() > 1000) throw std::invalid_argument("at most 1000 jobs in one DOSBox session");
  std::vector<uint8_t> out;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    put8(out, kOpJob);
    put16(out, driverParagraphs);
    putName(out, consoleFileName(j));
    put8(out, video);
    for (const Op& op : jobs[j].ops) {
      if (const auto* p = std::get_if<PlaceOp>(&op)) {
        // The sum is taken in std::size_t, so it doesn't wrap at 16 bits; bytes ending exactly at
        // 0x10000 still fit.
        if (p->offset + p->bytes.size() > 0x10000) throw std::invalid_argument("placement beyond the data block");
        // In pieces: a whole segment's count would not fit the count word.
        constexpr std::size_t kPiece = 0x8000;
        // 0x10000 bytes at offset 0 become two operations of 0x8000 bytes, at 0 and at 0x8000; an
        // empty placement writes none.
        for (std::size_t at = 0; at < p->bytes.size(); at += kPiece) {
          const std::size_t n = std::min(kPiece, p->bytes.size() - at);
          put8(out, kOpPlace);
          put16(out, static_cast<uint16_t>(p->offset + at));
          put16(out, static_cast<uint16_t>(n));
          out.insert(out.end(), p->bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     p->bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
      } else if (const auto* c = std::get_if<CallOp>(&op)) {
        // segmentMask has 16 bits, one for each word.
        if (c->words.size() > 16) throw std::invalid_argument("more than 16 argument words");
        put8(out, kOpCall);
        put8(out, c->target);
        put8(out, static_cast<uint8_t>(c->words.size()));
        put16(out, c->segmentMask);
        put16(out, c->dumpBytes);
        for (uint16_t w : c->words) put16(out, w);
      } else if (const auto* f = std::get_if<FillOp>(&op)) {
        put8(out, kOpFill);
        put16(out, f->offset);
        put16(out, f->count);
        put8(out, f->value);
      } else if (std::holds_alternative<ScreenOp>(op)) {
        put8(out, kOpScreen);
      } else if (const auto* r = std::get_if<CheckResultOp>(&op)) {
        put8(out, kOpCheckResult);
        for (uint16_t w : {r->line, r->axMask, r->ax, r->dxMask, r->dx}) put16(out, w);
      } else if (const auto* v = std::get_if<CheckValueOp>(&op)) {
        put8(out, kOpCheckValue);
        for (uint16_t w : {v->line, v->offset, v->mask, v->value}) put16(out, w);
      } else if (const auto* b = std::get_if<CheckByteOp>(&op)) {
        put8(out, kOpCheckByte);
        put16(out, b->line);
        put16(out, b->offset);
        put8(out, b->value);
      } else if (const auto* px = std::get_if<CheckPixelsOp>(&op)) {
        put8(out, kOpCheckPixels);
        for (uint16_t w : {px->line, px->x1, px->y1, px->x2, px->y2}) put16(out, w);
        put16(out, static_cast<uint16_t>(px->count));
        put16(out, static_cast<uint16_t>(px->count >> 16));
      } else if (const auto* sc = std::get_if<CheckScreenOp>(&op)) {
        put8(out, kOpCheckScreen);
        put16(out, sc->line);
        putName(out, sc->file);
      } else {
        put8(out, kOpPause);
        // PauseOp is the one alternative left; std::get would throw for a type added to Op without
        // its own branch.
        put16(out, std::get<PauseOp>(op).seconds);
      }
    }
    put8(out, kOpJobEnd);
  }
  put8(out, kOpQuit);
  return out;
}

SessionLog parseLog(std::span<const uint8_t> log) {
  SessionLog out;
  Reader in(log);
  // Points at the open job in out.jobs, or is null between jobs, when a call, screen, check or
  // job-end record counts as garbled and ends the parse.
  JobLog* job = nullptr;
  while (!in.atEnd()) {
    const uint8_t tag = in.u8();
    if (tag == kRecordLoad) {
      if (!in.has(12 + kDescriptionBytes)) break;
      JobLog j;
      j.loaded = true;
      j.load.stage = in.u16();
      j.load.dosError = in.u16();
      j.load.driverSegment = in.u16();
      j.load.dataSegment = in.u16();
      j.load.descriptionOffset = in.u16();
      j.load.descriptionSegment = in.u16();
      const auto d = in.take(kDescriptionBytes);
      std::copy(d.begin(), d.end(), j.load.description.begin());
      out.jobs.push_back(std::move(j));
      // Set again after each push_back, which may move the jobs and leave an older pointer
      // dangling.
      job = &out.jobs.back();
    } else if (tag == kRecordCall && job != nullptr) {
      // Three words, a byte, a double word and the data length make 13 bytes; the data needs its
      // own test once its length is known.
      if (!in.has(13)) break;
      CallRecord c;
      c.ax = in.u16();
      c.dx = in.u16();
      c.broken = in.u16();
      c.biosMode = in.u8();
      c.consoleBytes = in.u32();
      const uint16_t n = in.u16();
      if (!in.has(n)) break;
      const auto d = in.take(n);
      c.data.assign(d.begin(), d.end());
      job->calls.push_back(std::move(c));
    } else if (tag == kRecordScreen && job != nullptr) {
      if (!in.has(kScreenBytes)) break;
      const auto d = in.take(kScreenBytes);
      job->screens.emplace_back(d.begin(), d.end());
    } else if (tag == kRecordJobEnd && job != nullptr) {
      if (!in.has(2)) break;
      in.u16();
      job->ended = true;
      job = nullptr;
    } else if (tag == kRecordCheck && job != nullptr) {
      if (!in.has(3)) break;
      CheckRecord c;
      c.line = in.u16();
      c.held = in.u8() != 0;
      job->checks.push_back(c);
    } else if (tag == kRecordQuit) {
      out.quit = true;
      break;
    } else if (tag == kRecordFault) {
      if (!in.has(2)) break;
      out.fault = in.u16();
      break;
    } else {
      break;  // garbled: nothing after this can be trusted
    }
  }
  return out;
}

std::string brokenRegisters(uint16_t bits) {
  static constexpr struct {
    uint16_t bit;
    const char* name;
  } kNames[] = {{kBrokeSp, "SP"},   {kBrokeSs, "SS"},   {kBrokeDs, "DS"},   {kBrokeEs, "ES"},
                {kBrokeFs, "FS"},   {kBrokeGs, "GS"},   {kBrokeEbp, "EBP"}, {kBrokeEsi, "ESI"},
                {kBrokeEdi, "EDI"}, {kBrokeDf, "DF"}};
  std::string out;
  // Names come in table order, and a value with none of these bits set gives an empty string.
  for (const auto& n : kNames)
    if (bits & n.bit) out += (out.empty() ? "" : ", ") + std::string(n.name);
  return out;
}

std::string loadFailure(const LoadRecord& load) {
  const std::string error = " failed with DOS error " + std::to_string(load.dosError);
  switch (load.stage) {
    case 0: return "";
    case kStageAllocate: return "allocating the driver's block (DOS function 48h)" + error;
    case kStageLoad: return "loading WY700.DRV as an overlay (DOS function 4B03h)" + error;
    case kStageConsole: return "creating the file for standard output" + error;
    // An unknown stage is still reported by its number, together with the DOS error.
    default: return "load stage " + std::to_string(load.stage) + error;
  }
}

std::string faultText(uint16_t fault) {
  switch (fault) {
    case kFaultBadOp: return "the DOS host program met an operation it does not know";
    case kFaultShortList: return "the DOS host program found the call list cut short";
    case kFaultNoTable: return "the DOS host program was asked to call a slot before any handshake";
    case kFaultNoFile: return "the DOS host program could not read a check's screen file";
    default: return "the DOS host program gave up with fault " + std::to_string(fault);
  }
}

}  // namespace wy700::dosbox

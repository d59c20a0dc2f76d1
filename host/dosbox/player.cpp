/*
 * Plays a job's operations in list order on the given host and gathers one record per call and one
 * picture per screen request. Every argument word whose mask bit is set is first replaced with the
 * host's data segment, which the list cannot know beforehand. The console text is taken once,
 * after the last operation.
 */
#include "host/dosbox/player.h"

namespace wy700::dosbox {

JobLog playJob(const Job& job, host::Host& h) {
  JobLog out;
  out.loaded = true;
  out.load.driverSegment = h.driverSegment();
  out.load.dataSegment = h.hostDataSegment();
  uint8_t* fb = h.machine().memory.data() + pc::linear(pc::kFrameBufferSegment, 0);
  for (const Op& op : job.ops) {
    if (const auto* p = std::get_if<PlaceOp>(&op)) {
      h.placeAt(p->offset, p->bytes);
    } else if (const auto* c = std::get_if<CallOp>(&op)) {
      std::vector<uint16_t> words = c->words;
      for (std::size_t i = 0; i < words.size(); ++i)
        if (c->segmentMask & (1u << i)) words[i] = h.hostDataSegment();
      CallRecord r;
      if (c->target == kEntryTarget) {
        // The block's segment comes first, then its offset; at() throws when either word is
        // absent.
        r.ax = h.handshakeWith({words.at(0), words.at(1)}).size;
      } else {
        const host::CallResult result = h.call(c->target, words);
        r.ax = result.ax;
        r.dx = result.dx;
      }
      r.biosMode = h.machine().bios.state().mode;
      r.consoleBytes = static_cast<uint32_t>(h.console().size());
      for (uint16_t i = 0; i < c->dumpBytes; ++i) r.data.push_back(h.read8({h.hostDataSegment(), i}));
      out.calls.push_back(std::move(r));
    } else if (const auto* f = std::get_if<FillOp>(&op)) {
      // A fill stops at the end of the frame buffer instead of wrapping.
      for (uint32_t i = 0; i < f->count && f->offset + i < pc::kFrameBufferBytes; ++i) fb[f->offset + i] = f->value;
    } else if (std::holds_alternative<ScreenOp>(op)) {
      const auto screen = h.frameBuffer();
      // Copied, because the span views memory that later operations change.
      out.screens.emplace_back(screen.begin(), screen.end());
    }  // the program's own checks and pauses leave no record to compare
  }
  out.ended = true;
  out.console = h.console();
  return out;
}

}  // namespace wy700::dosbox

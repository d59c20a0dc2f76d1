// --warn: calls that draw nothing (or not what they seem to) without any
// error, each reported as "SCRIPT:LINE: warning: ..." while the run goes
// on unchanged. The checks follow the script's own calls (window, zoom,
// zoom table, saved state) and read host memory only where a host keeps
// it (the work buffer), never calling the driver.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/script/script.h"

namespace wy700::script {

class CallWarnings {
 public:
  CallWarnings(const Script& script, std::ostream& out) : script_(script), out_(out) {}

  // Before the call of `slot` on `line`: `words` are its argument words in
  // push order; `call` the parsed call when it was written by name.
  void before(const host::Host& host, const Statement& st, int slot, std::span<const uint16_t> words,
              const SlotCall* call);
  // After it: what it handed back (reported values in catalogue order).
  void after(const host::Host& host, int slot, std::span<const uint16_t> words,
             std::span<const std::pair<std::string, uint16_t>> reported, host::CallResult result);
  std::size_t count() const { return count_; }

 private:
  struct Window {
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool operator==(const Window&) const = default;
  };
  struct Saved {
    Window window;
    uint16_t zoom = 1;
  };
  struct Region {
    std::string savedFile;  // where the SaveRegion stands
    int savedLine = 0;
    std::size_t bytes = 0;     // how much of the work buffer it holds
    std::vector<uint8_t> copy;  // what the work buffer held after it
    std::string overwrittenFile;  // where the first call that changed it stands
    int overwrittenLine = 0;
    std::string overwriter;
  };

  void warn(const std::string& message);
  // "line 4", or "inc.w7:4" for a line of another file than the current statement's.
  std::string lineOf(const std::string& file, int line) const;
  bool zoomAccepted(uint16_t z) const;
  std::vector<uint8_t> workBufferStart(const host::Host& host, std::size_t bytes) const;

  const Script& script_;
  std::ostream& out_;
  const Statement* statement_ = nullptr;  // the call being made (statements are not kept)
  std::size_t count_ = 0;
  Window window_;
  Saved saved_;
  uint16_t zoom_ = 1;
  uint32_t tableEntries_ = 0;  // 0: no zoom table
  uint16_t workBuffer_ = 0;    // its segment, as the driver reported it
  std::optional<Region> region_;
};

}  // namespace wy700::script

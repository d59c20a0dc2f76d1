// The native build and the DOS image side by side on two fresh simulated
// PCs. Each call is made on both; afterwards the read guard (a host fails a
// call that read what it neither owns nor was handed), the memory guard
// (nothing outside what the driver may write changed) and a full
// comparison of the two machines, the driver's state record included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/fuzz/fuzz_call.h"

namespace wy700::fuzz {

enum class Verdict { Agree, Mismatch, GuardViolation, Fault };
const char* verdictName(Verdict v);

struct Outcome {
  Verdict verdict = Verdict::Agree;
  std::string detail;  // what differed, or the hosts' messages
  bool drew = false;   // the call changed the frame buffer
  uint64_t instructions = 0;  // what the image executed for the call
};

class TwinHosts {
 public:
  // Both hosts after the silent handshake the wy700 tool starts a run with.
  TwinHosts();
  ~TwinHosts();

  Outcome apply(const FuzzCall& call);
  uint16_t hostDataSegment() const { return native_->hostDataSegment(); }

 private:
  struct Attempt {
    host::CallResult result;
    std::string error;  // empty when the call returned
  };
  Attempt attempt(host::Host& h, const FuzzCall& call);
  std::string compare() const;
  std::string strayWrite(const FuzzCall& call, const std::vector<host::MemoryRange>& writableBefore, bool& drew);

  std::unique_ptr<host::Host> native_;
  std::unique_ptr<host::Host> image_;
  std::vector<uint8_t> reference_;  // native memory as the guard expects it
};

}  // namespace wy700::fuzz

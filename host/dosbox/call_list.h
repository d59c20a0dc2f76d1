// Call lists for the DOS host program W7HOST.COM and the log it writes
// back: the operations as data, their encoding, and the log parsed.
// Formats in host/dosbox/protocol.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/dosbox/protocol.h"

namespace wy700::dosbox {

// Bytes copied into the host's data block before a call.
struct PlaceOp {
  uint16_t offset = 0;
  std::vector<uint8_t> bytes;
};
// A far call to a slot, or to the entry (target kEntryTarget). Word i is
// replaced by the data block's segment when bit i of segmentMask is set;
// afterwards the first dumpBytes bytes of the data block are logged.
struct CallOp {
  uint8_t target = 0;
  std::vector<uint16_t> words;
  uint16_t segmentMask = 0;
  uint16_t dumpBytes = 0;
};
struct FillOp {
  uint16_t offset = 0;
  uint16_t count = 0;
  uint8_t value = 0;
};
// The frame buffer into the log.
struct ScreenOp {};

// A check the DOS host program makes itself (kOpCheck*), for script line
// `line`.
struct CheckResultOp {
  uint16_t line = 0;
  uint16_t axMask = 0, ax = 0, dxMask = 0, dx = 0;
};
struct CheckValueOp {
  uint16_t line = 0;
  uint16_t offset = 0, mask = 0, value = 0;
};
struct CheckByteOp {
  uint16_t line = 0;
  uint16_t offset = 0;
  uint8_t value = 0;
};
struct CheckPixelsOp {
  uint16_t line = 0;
  uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t count = 0;
};
struct CheckScreenOp {
  uint16_t line = 0;
  std::string file;  // an 8.3 name beside the program
};
struct PauseOp {
  uint16_t seconds = 0;  // 0: until a key
};

using Op = std::variant<PlaceOp, CallOp, FillOp, ScreenOp, CheckResultOp, CheckValueOp, CheckByteOp, CheckPixelsOp,
                        CheckScreenOp, PauseOp>;

// One fresh load of the driver and what is done with it.
struct Job {
  std::vector<Op> ops;
};

// The whole CALLS.BIN for these jobs; the driver's block has this many
// paragraphs. Job n writes its standard output to consoleFileName(n).
// `video` is kVideoDosbox or kVideoBoard.
std::vector<uint8_t> encodeCallList(std::span<const Job> jobs, uint16_t driverParagraphs,
                                    uint8_t video = kVideoDosbox);
std::string consoleFileName(std::size_t job);

struct LoadRecord {
  uint16_t stage = 0;  // kStage* that failed, 0 when the driver is loaded
  uint16_t dosError = 0;
  uint16_t driverSegment = 0;
  uint16_t dataSegment = 0;
  uint16_t descriptionOffset = 0;  // the far pointer at offset 3
  uint16_t descriptionSegment = 0;
  std::array<uint8_t, kDescriptionBytes> description{};  // read through it
};

struct CallRecord {
  uint16_t ax = 0;
  uint16_t dx = 0;
  uint16_t broken = 0;  // kBroke* bits
  uint8_t biosMode = 0;
  uint32_t consoleBytes = 0;
  std::vector<uint8_t> data;  // the first dumpBytes bytes of the data block
};

struct CheckRecord {
  uint16_t line = 0;
  bool held = false;
};

struct JobLog {
  bool loaded = false;  // a load record was read
  LoadRecord load;
  std::vector<CallRecord> calls;
  std::vector<CheckRecord> checks;  // the program's own checks, in order
  std::vector<std::vector<uint8_t>> screens;  // 64,000 bytes each
  bool ended = false;                         // the job-end record was read
  std::string console;                        // what the job wrote to standard output
};

struct SessionLog {
  std::vector<JobLog> jobs;
  bool quit = false;   // the program logged its orderly end
  uint16_t fault = 0;  // kFault* when it gave up
};

// Reads as much of the log as is whole; a record cut short ends it.
SessionLog parseLog(std::span<const uint8_t> log);

// "SP, ESI, DF" for a set of kBroke* bits.
std::string brokenRegisters(uint16_t bits);
// Why a load failed, e.g. "DOS function 4B03h failed with error 2".
std::string loadFailure(const LoadRecord& load);
std::string faultText(uint16_t fault);

}  // namespace wy700::dosbox

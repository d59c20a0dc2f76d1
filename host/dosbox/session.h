// One DOSBox session: the driver image, the DOS host program and a call
// list written into a temporary DOS drive, DOSBox run headless with a
// time limit, and the log read back. DOSBox passes no exit status to its
// caller, so everything comes back through files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/dosbox/call_list.h"

namespace wy700::dosbox {

struct SessionOptions {
  std::string image;         // WY700.DRV to load
  std::string hostProgram;   // W7HOST.COM
  std::string dosbox = "dosbox";
  int timeoutSeconds = 120;  // the whole session
  // DOSBox's CPU emulation ([cpu] core and cputype).
  std::string core = "normal";
  std::string cpuType = "auto";
};

// The built image and host program, the dosbox on PATH and a limit of
// 120 s; WY700_IMAGE, WY700_DOS_HOST, WY700_DOSBOX and
// WY700_DOSBOX_TIMEOUT override them.
SessionOptions defaultSessionOptions();

struct SessionResult {
  SessionLog log;
  uint16_t driverParagraphs = 0;  // the block the driver was given
  // Per job: empty, or why its driver cannot be trusted (the load failed,
  // or the device-description pointer at offset 3 was not relocated).
  std::vector<std::string> loadProblems;
  // Empty when the program finished every job; otherwise why the log
  // stops where it does (DOSBox timed out, exited early, ...).
  std::string cutShort;
};

// Runs the jobs in one session. Throws std::runtime_error with the reason
// when the image cannot be used, DOSBox cannot be started, or it recorded
// nothing at all.
SessionResult runSession(std::span<const Job> jobs, const SessionOptions& options);

// Runs DOSBox once on a directory that already holds the DOS host
// program, WY700.DRV and a call list (a kit written for DOSBox), mounted as
// C: with `command` typed at its prompt, and reads back its log. Throws as
// runSession does.
SessionResult runKitDirectory(const std::filesystem::path& kit, const std::string& command,
                              const SessionOptions& options);

}  // namespace wy700::dosbox

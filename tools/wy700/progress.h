// Progress of a long run on standard error, when it is a terminal: after
// a couple of seconds, one line rewritten in place twice a second
// ("wy700: SCRIPT: statement 4,512 of 100,000 (4%), 3 s"), and wiped when
// the run ends. Short runs and runs whose standard error is a file or a
// pipe print nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace wy700::tool {

class Progress {
 public:
  // `done` counts the statements performed of `total`; null for a run
  // that only waits (DOSBox), which shows its elapsed time against `limitSeconds`.
  Progress(std::string what, const std::atomic<std::size_t>* done, std::size_t total, int limitSeconds = 0);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  void run();

  std::string what_;
  const std::atomic<std::size_t>* done_;
  std::size_t total_;
  int limitSeconds_;
  bool stop_ = false;
  bool shown_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace wy700::tool

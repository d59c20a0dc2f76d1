/*
 * Shows a status line from a second thread while the owner of the object does the work. The
 * constructor starts the thread only when standard error is a terminal, and the destructor stops
 * and joins it. The two share the stop flag under the mutex, while the statement count is read
 * from the caller's atomic, which must outlive the object.
 */
#include "tools/wy700/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace wy700::tool {

namespace {

using Clock = std::chrono::steady_clock;

// 4512 as "4,512".
std::string grouped(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 4512 that is before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// How long a run goes before it shows progress; WY700_PROGRESS_AFTER_MS
// changes it (the tests use 0).
std::chrono::milliseconds delay() {
  if (const char* v = std::getenv("WY700_PROGRESS_AFTER_MS"); v != nullptr && *v != 0)
    return std::chrono::milliseconds(std::atol(v));
  return std::chrono::milliseconds(2000);
}

}  // namespace

Progress::Progress(std::string what, const std::atomic<std::size_t>* done, std::size_t total, int limitSeconds)
    : what_(std::move(what)), done_(done), total_(total), limitSeconds_(limitSeconds) {
  if (isatty(STDERR_FILENO) == 1) thread_ = std::thread([this] { run(); });
}

Progress::~Progress() {
  if (!thread_.joinable()) return;
  {
    // Set under the mutex so that the thread cannot test the flag, miss the change and then sleep
    // through the notification.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Progress::run() {
  const Clock::time_point start = Clock::now();
  std::unique_lock lock(mutex_);
  // True means the run ended within the delay, and nothing was printed.
  if (wake_.wait_until(lock, start + delay(), [this] { return stop_; })) return;
  do {
    const long seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    std::string line = "wy700: " + what_ + ": ";
    if (done_ != nullptr) {
      const std::size_t done = done_->load(std::memory_order_relaxed);
      line += "statement " + grouped(done) + " of " + grouped(total_) + " (" +
              std::to_string(total_ == 0 ? 100 : done * 100 / total_) + "%), ";
    }
    line += std::to_string(seconds) + " s";
    if (limitSeconds_ > 0) line += " of at most " + std::to_string(limitSeconds_) + " s";
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    shown_ = true;
  } while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_; }));
  if (shown_) {
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  }
}

}  // namespace wy700::tool

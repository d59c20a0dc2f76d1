// wy700_fuzz: hostile differential runs of the native build and the DOS
// image. Seeded random episodes (fresh hosts, up to 300 calls each) run in
// parallel jobs, one process each; after every call both guards and the
// full comparison (twins.h). A failure is shrunk to the shortest call
// sequence that still fails the same way and written as a call script.
// The summary line also names the call that made the image execute the
// most instructions, as the script line that repeats it.
//
//   wy700_fuzz [--calls N] [--jobs J] [--seed S] [--out DIR] [--quiet]
//   wy700_fuzz --replay FILE.w7
//   wy700_fuzz --write-script FILE.w7 [--calls N] [--seed S]
//
// --write-script writes the calls of job 0's episodes, one after the other,
// as one call script that every host runs (portableScriptLines) instead of
// running them: a reproducible long random run for timing the hosts
// (wy700 run FILE.w7 [--image PATH | --dosbox]).
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/slot_catalog.h"
#include "tests/fuzz/hostile_calls.h"
#include "tests/fuzz/twins.h"
#include "tools/script/script.h"

namespace wy700::fuzz {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  uint64_t calls = 1'000'000;
  int jobs = 0;  // 0: all cores
  uint64_t seed = 1;
  std::string out = ".";
  bool quiet = false;
  std::string replay;
  std::string writeScript;
};

// The call that made the image execute the most instructions, as the
// script line that repeats it.
struct Largest {
  uint64_t instructions = 0;
  std::string call;
};

// Travels from a job to the parent as the five numbers of a "P" line, in the order of the fields.
// Calls that changed the screen are counted in drew, which is no failure, and add() leaves the
// counts alone for Agree.
struct Counts {
  uint64_t calls = 0, mismatches = 0, guards = 0, faults = 0, drew = 0;
  uint64_t failures() const { return mismatches + guards + faults; }
  void add(Verdict v) {
    if (v == Verdict::Mismatch) ++mismatches;
    if (v == Verdict::GuardViolation) ++guards;
    if (v == Verdict::Fault) ++faults;
  }
};

uint64_t mix(uint64_t x) {  // splitmix64
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
// Mixing after each step keeps job and episode apart: a plain XOR of the two would give job 1,
// episode 2 the same seed as job 2, episode 1. The seed, job and episode in a failure message are
// therefore enough to find its episode again.
uint64_t episodeSeed(uint64_t seed, int job, uint64_t episode) { return mix(mix(mix(seed) ^ job) ^ episode); }

// The first failing call of `calls` on fresh hosts, if any.
struct Failure {
  std::size_t index = 0;
  Outcome outcome;
};
// Builds its own pair of hosts, so nothing carries over from an earlier replay. Stops at the first
// verdict other than Agree; the index counts from 0.
std::optional<Failure> firstFailure(const std::vector<FuzzCall>& calls) {
  TwinHosts twins;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    Outcome o = twins.apply(calls[k]);
    if (o.verdict != Verdict::Agree) return Failure{k, std::move(o)};
  }
  return std::nullopt;
}

// Removes chunks of calls, halving their size, as long as the sequence
// still fails the same way; bounded in replays.
std::vector<FuzzCall> shrink(std::vector<FuzzCall> calls, Verdict verdict, Outcome& last) {
  int replays = 0;
  // For 10 calls the chunk sizes are 5, 2 and 1. Each size makes one pass from the front, and the
  // limit of 4000 replays is checked in both loops because each replay runs a whole candidate
  // sequence.
  for (std::size_t chunk = calls.size() / 2; chunk >= 1 && replays < 4000; chunk /= 2) {
    for (std::size_t i = 0; i < calls.size() && replays < 4000;) {
      std::vector<FuzzCall> candidate(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i));
      // The last chunk may reach past the end, so its end is clamped to the size.
      candidate.insert(candidate.end(), calls.begin() + static_cast<std::ptrdiff_t>(std::min(i + chunk, calls.size())),
                       calls.end());
      ++replays;
      const auto f = candidate.empty() ? std::nullopt : firstFailure(candidate);
      // Only the verdict must match, not the detail text. A candidate that fails in another way is
      // rejected, so shrinking cannot drift from, say, a mismatch to a fault.
      if (f && f->outcome.verdict == verdict) {
        // Calls after the failing one were not reached in the replay and can go as well. The index
        // i stays where it is, because the calls that followed the removed chunk have moved into
        // its place.
        candidate.resize(f->index + 1);
        calls = std::move(candidate);
        last = f->outcome;
      } else {
        i += chunk;
      }
    }
  }
  return calls;
}

std::string writeScript(const Options& o, int job, uint64_t episode, const std::vector<FuzzCall>& calls,
                        const Outcome& outcome) {
  // The name holds seed and job but not the episode, which is enough because a job writes one
  // script at most. A later run with the same seed and directory overwrites it.
  const std::string path = o.out + "/wy700-fuzz-" + std::to_string(o.seed) + "-" + std::to_string(job) + ".w7";
  std::ofstream f(path);
  f << "# wy700_fuzz --seed " << o.seed << ", job " << job << ", episode " << episode << ": "
    << verdictName(outcome.verdict) << " after " << calls.size() << " calls\n# " << outcome.detail << "\n"
    << "# Replay with all checks: wy700_fuzz --replay THIS; run it on either build:\n"
    << "# wy700 run THIS [--image WY700.DRV] --raw OUT.bin\n";
  for (const FuzzCall& c : calls) f << scriptLines(c);
  return f ? path : "(could not write " + path + ")";
}

// One job: episodes until its share of calls is made. Reports cumulative
// counts and failures as lines on `report`.
void runJob(const Options& o, int job, uint64_t quota, int report) {
  // Each message is one line whose first letter tells the parent what it is: P for cumulative
  // counts, F for a failure, L for the largest call. A job that cannot write exits with 3, which
  // the parent treats as a broken run.
  auto say = [&](const std::string& line) {
    const std::string l = line + "\n";
    if (write(report, l.data(), l.size()) < 0) std::_Exit(3);
  };
  Counts counts;
  Largest largest;
  bool written = false;
  auto lastReport = Clock::now();
  for (uint64_t episode = 0; counts.calls < quota; ++episode) {
    const uint64_t seed = episodeSeed(o.seed, job, episode);
    auto twins = std::make_unique<TwinHosts>();
    HostileCalls calls(seed, twins->hostDataSegment());
    // 1 to 300 calls, taken from the seed alone so that the length can be repeated too. The quota
    // may cut the last episode short.
    const uint64_t length = 1 + mix(seed) % 300;
    std::vector<FuzzCall> made;
    for (uint64_t k = 0; k < length && counts.calls < quota; ++k) {
      made.push_back(calls.next());
      const Outcome outcome = twins->apply(made.back());
      ++counts.calls;
      counts.drew += outcome.drew;
      // Done before the verdict is looked at, so a failing call can also be the largest. On a tie
      // the earlier call stays.
      if (outcome.instructions > largest.instructions) {
        largest = {outcome.instructions, "(job " + std::to_string(job) + ", episode " + std::to_string(episode) +
                                             ", call " + std::to_string(made.size()) + ") " + scriptLines(made.back())};
        // scriptLines may give several lines, but the report ends at the first newline; each one
        // becomes ';' to keep the call whole.
        for (char& ch : largest.call)
          if (ch == '\n') ch = ';';
      }
      if (outcome.verdict == Verdict::Agree) continue;
      counts.add(outcome.verdict);
      std::string message = std::string(verdictName(outcome.verdict)) + " (seed " + std::to_string(o.seed) +
                            ", job " + std::to_string(job) + ", episode " + std::to_string(episode) + ", call " +
                            std::to_string(made.size()) + "): " + outcome.detail;
      // Only the job's first failure is shrunk and written, since shrinking can take thousands of
      // replays. Later ones are still counted and reported with their seed, job, episode and call.
      if (!written) {
        written = true;
        twins.reset();  // shrinking needs fresh hosts of its own
        Outcome last = outcome;
        const std::vector<FuzzCall> shortest = shrink(made, outcome.verdict, last);
        message += "; shortest sequence (" + std::to_string(shortest.size()) + " calls): " +
                   writeScript(o, job, episode, shortest, last);
      }
      for (char& ch : message)
        if (ch == '\n') ch = ' ';
      say("F " + message);
      break;  // the hosts may be in any state now
    }
    // Checked between episodes, so the pipe is not filled with a line for every call.
    if (Clock::now() - lastReport > std::chrono::milliseconds(500)) {
      say("P " + std::to_string(counts.calls) + " " + std::to_string(counts.mismatches) + " " +
          std::to_string(counts.guards) + " " + std::to_string(counts.faults) + " " + std::to_string(counts.drew));
      lastReport = Clock::now();
    }
  }
  // Sent whatever the time since the last report; without it the parent's totals would lack the
  // calls made since then.
  say("P " + std::to_string(counts.calls) + " " + std::to_string(counts.mismatches) + " " +
      std::to_string(counts.guards) + " " + std::to_string(counts.faults) + " " + std::to_string(counts.drew));
  say("L " + std::to_string(largest.instructions) + " " + largest.call);
}

std::string summary(const Counts& c) {
  return std::to_string(c.calls) + " calls, " + std::to_string(c.mismatches) + " mismatches, " +
         std::to_string(c.guards) + " guard violations, " + std::to_string(c.faults) + " faults";
}

// "; largest call N image instructions: SCRIPT LINES" for the summary line.
std::string largestCall(const Largest& l) {
  // Zero means that no call reported any instructions, so the summary line gets no such part.
  if (l.instructions == 0) return "";
  std::string call = l.call;
  while (!call.empty() && (call.back() == ';' || call.back() == ' ')) call.pop_back();
  return "; largest call " + std::to_string(l.instructions) + " image instructions: " + call;
}

int run(const Options& o) {
  // sysconf returns -1 when it cannot tell the number of cores; the maximum with 1 still gives one
  // job.
  const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  struct Job {
    pid_t pid;
    int fd;
    Counts counts;
    std::string pending;
    bool open = true;
  };
  Largest largest;
  std::vector<Job> running;
  for (int j = 0; j < jobs; ++j) {
    // The remainder goes to the first jobs: 10 calls over 4 jobs are 3, 3, 2 and 2, so the shares
    // add up to exactly the calls asked for.
    const uint64_t quota = o.calls / jobs + (static_cast<uint64_t>(j) < o.calls % jobs ? 1 : 0);
    int fds[2];
    if (pipe(fds) != 0) return 2;
    // Text still in the buffer would be copied into the child by fork.
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      close(fds[0]);
      int status = 0;
      try {
        runJob(o, j, quota, fds[1]);
      } catch (const std::exception& e) {
        const std::string l = std::string("X ") + e.what() + "\n";
        if (write(fds[1], l.data(), l.size()) < 0) status = 3;
        status = 2;
      }
      close(fds[1]);
      // Leaves without running the destructors and exit handlers copied from the parent.
      std::_Exit(status);
    }
    // The parent must give up its write end: while any copy is open, read never reports the end of
    // the job's output and the loop below would not finish. Closing it here also keeps it out of
    // the children forked next.
    close(fds[1]);
    running.push_back({pid, fds[0], {}, {}});
  }
  const auto start = Clock::now();
  auto lastProgress = start;
  constexpr int kShownFailures = 20;
  int failureLines = 0;
  bool broken = false;
  // Adds up the latest counts of each job. They are cumulative, so the sum is right however many
  // reports have come in.
  auto total = [&] {
    Counts t;
    for (const Job& j : running) {
      t.calls += j.counts.calls;
      t.mismatches += j.counts.mismatches;
      t.guards += j.counts.guards;
      t.faults += j.counts.faults;
      t.drew += j.counts.drew;
    }
    return t;
  };
  for (;;) {
    std::vector<pollfd> fds;
    for (const Job& j : running)
      if (j.open) fds.push_back({j.fd, POLLIN, 0});
    if (fds.empty()) break;
    // Waits for any job, at most a second, so that the progress line also appears while all jobs
    // are silent.
    poll(fds.data(), fds.size(), 1000);
    for (Job& j : running) {
      if (!j.open) continue;
      // Asks again about this one job without waiting, which saves matching the list above to the
      // jobs and keeps read from blocking on a job with nothing to say.
      pollfd probe{j.fd, POLLIN, 0};
      if (poll(&probe, 1, 0) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(j.fd, buf, sizeof buf);
      // Zero is the end of the pipe, once the job has closed it or died; an error is treated the
      // same way.
      if (n <= 0) {
        j.open = false;
        close(j.fd);
        continue;
      }
      j.pending.append(buf, static_cast<std::size_t>(n));
      // A read can end in the middle of a line. Only complete lines are taken out, and the rest
      // stays in pending until more arrives.
      for (std::size_t nl; (nl = j.pending.find('\n')) != std::string::npos; j.pending.erase(0, nl + 1)) {
        const std::string line = j.pending.substr(0, nl);
        if (line.rfind("P ", 0) == 0) {
          // Overwrites the job's counts instead of adding to them, because each report covers the
          // job from its start.
          std::istringstream in(line.substr(2));
          in >> j.counts.calls >> j.counts.mismatches >> j.counts.guards >> j.counts.faults >> j.counts.drew;
        } else if (line.rfind("L ", 0) == 0) {
          std::istringstream in(line.substr(2));
          Largest l;
          in >> l.instructions;
          // Takes the rest of the line, since the call text has spaces of its own.
          std::getline(in >> std::ws, l.call);
          if (l.instructions > largest.instructions) largest = l;
        } else if (line.rfind("F ", 0) == 0) {
          // Lines beyond the limit are still counted, and their number is printed at the end.
          if (++failureLines <= kShownFailures) std::cerr << "wy700_fuzz: " << line.substr(2) << "\n";
        } else {
          // What remains is the "X" line a job sends when an exception ended it.
          std::cerr << "wy700_fuzz: a job stopped: " << line.substr(2) << "\n";
          broken = true;
        }
      }
    }
    if (!o.quiet && Clock::now() - lastProgress > std::chrono::seconds(2)) {
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      const Counts t = total();
      std::fprintf(stderr, "wy700_fuzz: %s (%.0f calls/s)\n", summary(t).c_str(), t.calls / s);
      lastProgress = Clock::now();
    }
  }
  for (const Job& j : running) {
    int status = 0;
    waitpid(j.pid, &status, 0);
    // Catches jobs that died without a word, for example by a signal, as well as those that exited
    // with an error.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) broken = true;
  }
  if (failureLines > kShownFailures)
    std::cerr << "wy700_fuzz: and " << failureLines - kShownFailures << " more failures\n";
  const Counts t = total();
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  if (!o.quiet)
    std::fprintf(stderr, "wy700_fuzz: seed %llu, %d jobs, %.1f s, %.0f calls/s, %.1f%% of the calls changed the screen\n",
                 static_cast<unsigned long long>(o.seed), jobs, s, t.calls / s,
                 t.calls ? 100.0 * static_cast<double>(t.drew) / static_cast<double>(t.calls) : 0.0);
  // The summary is the only text on standard output; progress and failures go to standard error,
  // so the result can be redirected by itself.
  std::cout << summary(t) << largestCall(largest) << std::endl;
  // A broken job outranks failures found, since its share of the calls may not have been made: 2
  // for a broken run, 1 for failures, 0 for none.
  if (broken) return 2;
  return t.failures() == 0 ? 0 : 1;
}

// A script of place, Call and Entry lines (as a failure is written) as calls.
int replay(const std::string& path) {
  const script::ParseOutcome parsed = script::parseScriptFile(path);
  if (!parsed.ok()) {
    for (const auto& e : parsed.errors) std::cerr << e.text() << "\n";
    return 2;
  }
  std::vector<FuzzCall> calls;
  // Placements gather here until the next Call or Entry line, which takes them all.
  std::vector<Placement> pending;
  for (const script::Statement& st : parsed.script.statements) {
    if (const auto* p = std::get_if<script::PlaceBytes>(&st.action)) {
      pending.push_back({{p->segment, p->offset}, p->bytes, false});
      continue;
    }
    FuzzCall c;
    if (const auto* e = std::get_if<script::EntryCall>(&st.action)) {
      c.handshake = true;
      c.magic = e->magic;
      c.deviceInfo = e->deviceInfo;
    } else if (const auto* r = std::get_if<script::RawCall>(&st.action)) {
      c.slot = r->slot;
      c.words = r->words;
      // Placements at an out-cell argument may be written by the driver.
      std::size_t w = 0;
      // Walks the words by each argument's width to find its far pointer, segment first and offset
      // second. The script does not record which placements are output cells, so this is worked
      // out again from the slot's argument kinds; only an exact match of the address counts.
      for (const host::ArgDescription& a : host::slotCatalog()[c.slot].args) {
        const bool out = a.kind == host::ArgKind::Out16 || a.kind == host::ArgKind::Out8 || a.kind == host::ArgKind::OutRows;
        for (Placement& p : pending)
          if (out && p.at == host::FarPtr{c.words[w], c.words[w + 1]}) p.outCell = true;
        w += static_cast<std::size_t>(a.words);
      }
    } else {
      std::cerr << path << ":" << st.line << ": only place, Call and Entry lines are replayed\n";
      return 2;
    }
    c.placements = std::move(pending);
    pending.clear();
    calls.push_back(std::move(c));
  }
  const auto f = firstFailure(calls);
  if (!f) {
    std::cout << calls.size() << " calls, no failure\n";
    return 0;
  }
  std::cout << "call " << f->index + 1 << " of " << calls.size() << ": " << verdictName(f->outcome.verdict) << ": "
            << f->outcome.detail << "\n";
  return 1;
}

// Job 0's episodes as one script, `o.calls` calls in all.
int writeLongScript(const Options& o) {
  // Written under another name and renamed once complete, so a run that stops halfway leaves no
  // partial script under the requested name.
  const std::string partial = o.writeScript + ".part";
  std::ofstream f(partial, std::ios::trunc);
  f << "# wy700_fuzz --write-script --calls " << o.calls << " --seed " << o.seed
    << ": job 0's episodes one after the other\n";
  // The generator needs only the segment number, so one host is made to ask for it and no call is
  // run.
  const uint16_t hostData = host::makeHost("native")->hostDataSegment();
  uint64_t written = 0;
  for (uint64_t episode = 0; written < o.calls; ++episode) {
    const uint64_t seed = episodeSeed(o.seed, 0, episode);
    HostileCalls calls(seed, hostData);
    // Must stay the same formula as in runJob, or the episodes would no longer be those of job 0.
    // Here no call is made, so none can end an episode early.
    const uint64_t length = 1 + mix(seed) % 300;
    for (uint64_t k = 0; k < length && written < o.calls; ++k, ++written) f << portableScriptLines(calls.next());
  }
  f.close();
  // Tested after close, so that an error in writing out the last buffer is noticed too.
  if (!f || std::rename(partial.c_str(), o.writeScript.c_str()) != 0) {
    std::remove(partial.c_str());
    std::cerr << "wy700_fuzz: cannot write " << o.writeScript << "\n";
    return 2;
  }
  std::cout << o.writeScript << ": " << written << " calls\n";
  return 0;
}

// A whole number from `low` to `high`, written in decimal (or 0x hex when
// `hex`): "-5", "3x" and "" are refused, where the standard conversions
// would take them as huge or partial numbers.
uint64_t wholeNumber(const std::string& text, uint64_t low, uint64_t high, bool hex = false) {
  // "0x" alone is too short to count as hex and is then refused for its 'x'.
  const bool isHex = hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = isHex ? text.substr(2) : text;
  if (digits.empty() || digits.find_first_not_of(isHex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    throw std::invalid_argument("'" + text + "' is not a whole number");
  uint64_t value = 0;
  for (const char c : digits) {
    const uint64_t d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    // Tested before multiplying, so value cannot wrap around. With a limit of 1024, "1025" stops
    // at its last digit: 102 is more than (1024 - 5) / 10 = 101, while "1024" passes with 102
    // against 102. The limit must be no less than a single digit, as it is for each call in main.
    if (value > (high - d) / (isHex ? 16 : 10)) throw std::invalid_argument("'" + text + "' is too large");
    value = value * (isHex ? 16 : 10) + d;
  }
  if (value < low || value > high)
    throw std::invalid_argument("'" + text + "' is out of range (" + std::to_string(low) + " to " +
                                std::to_string(high) + ")");
  return value;
}

int usage() {
  std::cerr << "usage: wy700_fuzz [--calls N] [--jobs J] [--seed S] [--out DIR] [--quiet]\n"
               "       wy700_fuzz --replay FILE.w7\n"
               "       wy700_fuzz --write-script FILE.w7 [--calls N] [--seed S]\n";
  return 2;
}

}  // namespace
}  // namespace wy700::fuzz

int main(int argc, char** argv) {
  using namespace wy700::fuzz;
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value, so the loop does not take it for an option. A missing value throws
    // and ends in the usage text like a bad number.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    try {
      if (a == "--calls") o.calls = wholeNumber(value(), 1, uint64_t{1} << 40);
      else if (a == "--jobs") o.jobs = static_cast<int>(wholeNumber(value(), 0, 1024));
      else if (a == "--seed") o.seed = wholeNumber(value(), 0, UINT64_MAX, true);
      else if (a == "--out") o.out = value();
      else if (a == "--replay") o.replay = value();
      else if (a == "--quiet") o.quiet = true;
      else if (a == "--write-script") o.writeScript = value();
      else return usage();
    } catch (const std::exception& e) {
      std::cerr << "wy700_fuzz: " << a << ": " << e.what() << "\n";
      return usage();
    }
  }
  // Replay comes first: given together with --write-script, it wins and no script is written.
  if (!o.replay.empty()) return replay(o.replay);
  if (!o.writeScript.empty()) return writeLongScript(o);
  return run(o);
}

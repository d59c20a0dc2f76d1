/*
 * Turns the execution counters of an image run and the function sizes of a symbol file into text
 * tables. The counters hold one number per offset in the driver's segment; with symbols they are
 * added up by function, without them the busiest offsets are listed instead. The symbols are
 * loaded first and may be absent, which the profile copes with but the size table does not. Rows
 * are sorted before any cut, so what is left out is the smallest.
 */
#include "tools/wy700/image_report.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "host/slot_catalog.h"

namespace wy700::tool {

namespace {

// Names as the code writes them: without the driver's namespace.
std::string shortName(std::string name) {
  // Each search starts again at the front until the prefix is gone, so nested and repeated ones
  // all go: "wy700::(anonymous namespace)::clip" becomes "clip".
  for (const std::string prefix : {"wy700::", "(anonymous namespace)::"})
    for (std::size_t at; (at = name.find(prefix)) != std::string::npos;) name.erase(at, prefix.size());
  return name;
}

std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: 1234567 gets one before
    // the 2 and one before the 5. The test for i > 0 keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Padded on the left so that columns line up: 1 of 8 gives " 12.5%". A whole of 0 gives 0.0%
// instead of dividing by zero.
std::string percent(uint64_t part, uint64_t whole) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5.1f%%", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return buf;
}

struct Line {
  std::string name;
  uint64_t instructions = 0;
};

// Instructions per function of one histogram (offsets within the driver's
// segment), most first; offsets outside every function are one line.
std::vector<Line> byFunction(const std::vector<uint64_t>& counts, const host::SymbolFile& symbols) {
  // Keyed by the shortened name, so functions whose names become equal share one line. The map's
  // order also makes equal counts come out alphabetically, since the sort below is stable.
  std::map<std::string, uint64_t> sums;
  for (std::size_t offset = 0; offset < counts.size(); ++offset) {
    // Skipping zeros saves a symbol lookup per unused offset and keeps functions that never ran
    // out of the table.
    if (counts[offset] == 0) continue;
    const host::ImageSymbol* f = symbols.functionAt(static_cast<uint32_t>(offset));
    sums[f != nullptr ? shortName(f->name) : "(no function)"] += counts[offset];
  }
  std::vector<Line> lines;
  for (const auto& [name, n] : sums) lines.push_back({name, n});
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.instructions > b.instructions; });
  return lines;
}

// Offsets, most executed first.
std::vector<Line> byOffset(const std::vector<uint64_t>& counts, std::size_t limit) {
  std::vector<Line> lines;
  for (std::size_t offset = 0; offset < counts.size(); ++offset) {
    if (counts[offset] == 0) continue;
    char buf[32];
    std::snprintf(buf, sizeof buf, "offset %04X", static_cast<unsigned>(offset));
    lines.push_back({buf, counts[offset]});
  }
  // Equal counts stay in ascending offset order. The cut comes after the sort, so it drops the
  // least executed ones.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.instructions > b.instructions; });
  if (lines.size() > limit) lines.resize(limit);
  return lines;
}

uint64_t sum(const std::vector<uint64_t>& counts) {
  uint64_t total = 0;
  for (uint64_t n : counts) total += n;
  return total;
}

}  // namespace

std::optional<host::SymbolFile> imageSymbols(const std::string& imagePath, const std::string& symbolsPath,
                                             std::ostream& err) {
  const std::string path = symbolsPath.empty() ? host::SymbolFile::pathFor(imagePath) : symbolsPath;
  std::string error;
  auto symbols = host::SymbolFile::read(path, error);
  // A missing symbol file is reported but not fatal here: the caller gets an empty optional and
  // decides. The hint is added only when the path was derived from the image, not when the user
  // named it.
  if (!symbols)
    err << "wy700: no symbols for " << imagePath << ": " << error
        << (symbolsPath.empty() ? " (the build writes it beside the image; or name one with --symbols PATH)" : "")
        << "\n";
  return symbols;
}

void printProfile(const host::ImageHost& image, const std::optional<host::SymbolFile>& symbols,
                  const std::string& label, std::ostream& out) {
  const std::vector<uint64_t>& counts = image.profileCounts();
  const uint64_t inside = sum(counts);
  // Instructions outside the segment are part of the total, so the shares below are of the whole
  // run.
  const uint64_t total = inside + image.profileOutside();
  out << label << ": profile of " << grouped(total) << " instructions"
      << (symbols ? ", by function" : ", by offset (no symbols: the 20 most executed)") << "\n";
  char head[96];
  std::snprintf(head, sizeof head, "  %14s  %6s  %s\n", "instructions", "share", symbols ? "function" : "where");
  out << head;
  std::vector<Line> lines = symbols ? byFunction(counts, *symbols) : byOffset(counts, 20);
  // Added after sorting, so this line stands last however large it is.
  if (image.profileOutside() > 0) lines.push_back({"(outside the driver's segment)", image.profileOutside()});
  for (const Line& l : lines) {
    // Holds just the two number columns; the name is streamed separately because its length is
    // unbounded and the buffer would cut it.
    char row[48];
    std::snprintf(row, sizeof row, "  %14s  %s  ", grouped(l.instructions).c_str(), percent(l.instructions, total).c_str());
    out << row << l.name << "\n";
  }
  // The second table names functions, so it needs the symbols.
  if (!symbols) return;
  // Per call kind: its calls' instructions and the three functions that
  // carry most of them.
  out << label << ": by call kind (instructions, share of the run, the functions that carry most of them)\n";
  struct Kind {
    std::string name;
    uint64_t instructions;
    std::vector<Line> top;
  };
  std::vector<Kind> kinds;
  // Runs one past the last slot on purpose: index kSlots holds the handshake's counters. It has no
  // catalog entry, so its name is chosen below before the catalog is indexed.
  for (int slot = 0; slot <= host::image_layout::kSlots; ++slot) {
    const std::vector<uint64_t>& c = image.profileCounts(slot);
    if (c.empty()) continue;
    const uint64_t n = sum(c);
    if (n == 0) continue;
    const std::string name = slot == host::image_layout::kSlots ? "Entry" : std::string(host::slotCatalog()[slot].name);
    kinds.push_back({name, n, byFunction(c, *symbols)});
  }
  std::stable_sort(kinds.begin(), kinds.end(), [](const Kind& a, const Kind& b) { return a.instructions > b.instructions; });
  for (const Kind& k : kinds) {
    char row[80];
    // A kind's share is of the whole run, but the shares of its functions are of that kind: with
    // 400 of 1000 instructions in a kind and 100 of them in one function, the row shows 40.0% and
    // 25.0%.
    std::snprintf(row, sizeof row, "  %-16s %14s  %s ", k.name.c_str(), grouped(k.instructions).c_str(),
                  percent(k.instructions, total).c_str());
    out << row;
    for (std::size_t i = 0; i < k.top.size() && i < 3; ++i)
      out << (i == 0 ? " " : ", ") << k.top[i].name << " " << percent(k.top[i].instructions, k.instructions).substr(1);
    out << "\n";
  }
}

// The heading gives the number of functions found, which can be smaller than the count asked for.
// A code size of 0 shows every share as 0.0%.
void printLargestFunctions(const host::SymbolFile& symbols, unsigned codeBytes, std::size_t count, std::ostream& out) {
  const std::vector<host::ImageSymbol> largest = symbols.largestFunctions(count);
  uint64_t together = 0;
  for (const host::ImageSymbol& s : largest) together += s.size;
  out << "largest       the " << largest.size() << " largest functions: " << grouped(together) << " bytes,"
      << percent(together, codeBytes) << " of the code\n";
  for (const host::ImageSymbol& s : largest) {
    char row[48];
    std::snprintf(row, sizeof row, "  %8s  %s  ", grouped(s.size).c_str(), percent(s.size, codeBytes).c_str());
    out << row << shortName(s.name) << "\n";
  }
}

}  // namespace wy700::tool

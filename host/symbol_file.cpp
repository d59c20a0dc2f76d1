/*
 * Parses a symbol listing into records sorted by offset, fills in the sizes the listing leaves
 * out, and answers lookups from a second list holding just the code symbols. The first malformed
 * line ends the reading with an error that names the path and line. Both lists are built once in
 * read(), and the searches rely on the offset order set up there.
 */
#include "host/symbol_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wy700::host {

namespace {

bool isHex(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

std::string SymbolFile::pathFor(const std::string& imagePath) {
  return std::filesystem::path(imagePath).replace_extension(".SYM").string();
}

// Lines as nm -S -C -n prints them: "OFFSET SIZE KIND NAME" or, for a
// symbol without a size, "OFFSET KIND NAME"; "#" starts a comment line.
std::optional<SymbolFile> SymbolFile::read(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "no symbol file " + path;
    return std::nullopt;
  }
  SymbolFile file;
  // Runs parallel to symbols_, so that a size given as zero stays distinct from a missing one.
  std::vector<bool> sized;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string offset, second, third;
    words >> offset >> second;
    ImageSymbol s;
    bool hasSize = false;
    // The length test on the second word separates a size from a kind letter, since "b" and "d"
    // are hex digits too. For a one-character second word the condition stops before the third is
    // read, which leaves the stream at the name for the branch below.
    if (isHex(offset) && isHex(second) && second.size() > 1 && (words >> third) && third.size() == 1) {
      s.size = static_cast<uint32_t>(std::stoul(second, nullptr, 16));
      s.kind = third[0];
      hasSize = true;
    } else if (isHex(offset) && second.size() == 1) {
      s.kind = second[0];
    } else {
      error = path + ":" + std::to_string(number) + ": not a symbol line";
      return std::nullopt;
    }
    // The name is the whole rest of the line, because demangled names may contain spaces.
    std::getline(words >> std::ws, s.name);
    if (s.name.empty()) {
      error = path + ":" + std::to_string(number) + ": a symbol without a name";
      return std::nullopt;
    }
    s.offset = static_cast<uint32_t>(std::stoul(offset, nullptr, 16));
    file.symbols_.push_back(std::move(s));
    sized.push_back(hasSize);
  }
  // Sorting indices instead of symbols lets the same order be applied to both parallel vectors.
  // The stable sort keeps symbols at one offset in file order.
  std::vector<std::size_t> order(file.symbols_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return file.symbols_[a].offset < file.symbols_[b].offset; });
  std::vector<ImageSymbol> byOffset;
  std::vector<bool> sizedByOffset;
  for (std::size_t i : order) {
    byOffset.push_back(file.symbols_[i]);
    sizedByOffset.push_back(sized[i]);
  }
  file.symbols_ = std::move(byOffset);
  // A symbol without a size (the entry stubs) reaches to the next symbol
  // at a higher offset.
  for (std::size_t i = 0; i < file.symbols_.size(); ++i) {
    if (sizedByOffset[i]) continue;
    ImageSymbol& s = file.symbols_[i];
    // Symbols at the same offset are passed over: with entries at 10h, 10h and 40h, an unsized
    // first one gets 30h bytes. With nothing higher the size stays 0, and the symbol is left out
    // of code_ below.
    for (std::size_t j = i + 1; j < file.symbols_.size(); ++j)
      if (file.symbols_[j].offset > s.offset) {
        s.size = file.symbols_[j].offset - s.offset;
        break;
      }
  }
  for (const ImageSymbol& s : file.symbols_)
    if (s.isCode() && s.size > 0) file.code_.push_back(s);
  return file;
}

const ImageSymbol* SymbolFile::functionAt(uint32_t offset) const {
  // Finds the first symbol starting beyond the offset, so every candidate lies before it. Walking
  // backwards makes the nearest start win, hence a nested symbol before the one enclosing it. The
  // end is exclusive: 80h bytes at 100h hold 17Fh but not 180h. The result points into code_ and
  // lives no longer than that.
  auto after = std::upper_bound(code_.begin(), code_.end(), offset,
                                [](uint32_t at, const ImageSymbol& s) { return at < s.offset; });
  // Symbols at one offset (aliases) or nested ones: look a few back.
  for (int steps = 0; after != code_.begin() && steps < 8; ++steps) {
    --after;
    if (offset < after->offset + after->size) return &*after;
  }
  return nullptr;
}

std::vector<ImageSymbol> SymbolFile::largestFunctions(std::size_t count) const {
  std::vector<ImageSymbol> out = code_;
  std::stable_sort(out.begin(), out.end(), [](const ImageSymbol& a, const ImageSymbol& b) { return a.size > b.size; });
  if (out.size() > count) out.resize(count);
  return out;
}

}  // namespace wy700::host

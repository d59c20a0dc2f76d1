// The symbols of a DOS image, read from the symbol file the build writes
// beside it (WY700.SYM; the MZ file carries none): which function an
// instruction's offset lies in, and how large the functions are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wy700::host {

struct ImageSymbol {
  uint32_t offset = 0;  // within the driver's segment
  uint32_t size = 0;    // bytes; for a symbol the file gives none, up to the next symbol
  char kind = '?';      // nm's letter: t/T code, r/R constants, d/D/b/B data
  std::string name;     // demangled
  bool isCode() const { return kind == 't' || kind == 'T'; }
};

class SymbolFile {
 public:
  // Reads `path`; on failure returns nothing and says why in `error`.
  static std::optional<SymbolFile> read(const std::string& path, std::string& error);

  // The symbol file that belongs to the image at `imagePath`: the same
  // directory and name, extension .SYM.
  static std::string pathFor(const std::string& imagePath);

  // The code symbol whose bytes hold `offset`, or null.
  const ImageSymbol* functionAt(uint32_t offset) const;

  // Code symbols, largest first (ties by offset), at most `count`.
  std::vector<ImageSymbol> largestFunctions(std::size_t count) const;

  const std::vector<ImageSymbol>& symbols() const { return symbols_; }

 private:
  std::vector<ImageSymbol> symbols_;  // by offset
  std::vector<ImageSymbol> code_;     // code symbols by offset, sizes filled in
};

}  // namespace wy700::host

// What the wy700 tool prints about the DOS image from its symbols: the
// profile of a run (run --profile) and the largest functions (info --sizes).
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "host/image_host.h"
#include "host/symbol_file.h"

namespace wy700::tool {

// The symbols for the image at `imagePath`: those at `symbolsPath` when it
// is given, else the symbol file beside the image. Without them, says so
// on `err` ("wy700: no symbols ...") and returns nothing.
std::optional<host::SymbolFile> imageSymbols(const std::string& imagePath, const std::string& symbolsPath,
                                             std::ostream& err);

// The instructions executed per function since the profile was turned on,
// most first, with their share of the total; then per call kind the
// functions that carry most of it. Without symbols, the hottest offsets.
void printProfile(const host::ImageHost& image, const std::optional<host::SymbolFile>& symbols,
                  const std::string& label, std::ostream& out);

// The `count` largest functions: bytes and share of the image's code.
void printLargestFunctions(const host::SymbolFile& symbols, unsigned codeBytes, std::size_t count, std::ostream& out);

}  // namespace wy700::tool

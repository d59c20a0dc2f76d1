// A PNG picture as DrawBitmap bytes, so a script can name a picture
// instead of hand-packed bytes (`DrawBitmap @logo.png ...`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/png_writer.h"

namespace wy700::script {

// Rows top to bottom, (width + 7) / 8 bytes each, bit 7 leftmost; a set
// bit is ink. Bits past the last column are 0.
using PngBitmap = tools::PngBits;

// True when FILE names a PNG picture (by its extension, in any case).
bool isPngName(const std::string& file);

// A picture is decoded by tools::decodePngBits (any PNG; a 1-bit one is the
// natural choice): a pixel brighter than mid-grey is ink, as on the screen,
// where drawn pixels are white.

}  // namespace wy700::script

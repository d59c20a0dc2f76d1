// The arrow as a picture, turned into its two mask tables by the compiler.
//
// 'X' is ink (AND 0, OR 1), 'o' the outline cleared to background so the
// arrow shows on any drawing (AND 0, OR 0), '-' leaves the pixel as it is
// (AND 1, OR 0). The tip, the top-left pixel, is the hot spot.
#include "cursor/arrow_masks.h"

namespace wy700 {

// Not defined: reaching it while the tables are built stops the compiler
// (a picture row that is not eight of 'X', 'o' and '-').
void badArrowPictureRow();

namespace {

// clang-format off
constexpr const char* ArrowArt[ARROW_ROWS] = {
    "Xo------",
    "XXo-----",
    "XXXo----",
    "XXXXo---",
    "XXXXXo--",
    "XXXXXXo-",
    "XXXXXXXo",
    "XXXXoooo",
    "XXoXXo--",
    "XooXXo--",
    "o--oXXo-",
    "---oXXo-",
    "----oXXo",
    "----oXXo",
    "----oooo",
};
// clang-format on

// The bits of one picture row whose pixel is `mark`.
constexpr uint8_t rowBits(const char* row, char mark) {
  uint8_t value = 0;
  for (int i = 0; i < 8; ++i) {
    if (row[i] != 'X' && row[i] != 'o' && row[i] != '-') badArrowPictureRow();
    if (row[i] == mark) value = static_cast<uint8_t>(value | (0x80 >> i));
  }
  if (row[8] != 0) badArrowPictureRow();
  return value;
}

constexpr ArrowMasks masksOf() {
  ArrowMasks m{};
  for (int r = 0; r < ARROW_ROWS; ++r) m.row[r] = {rowBits(ArrowArt[r], '-'), rowBits(ArrowArt[r], 'X')};
  return m;
}

}  // namespace

constexpr ArrowMasks ArrowMask = masksOf();

}  // namespace wy700

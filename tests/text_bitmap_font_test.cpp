// The 8 x 8 bitmap font, read back from the screen: all 96 glyphs drawn in
// one string at byte-aligned cells, so that each cell row is one
// frame-buffer byte (bit 7 leftmost).
#include <map>

#include "tests/text_test.h"

namespace wy700::testing {
namespace {

class BitmapFontTest : public TextTest {
 protected:
  static constexpr int kBaseline = 100;

  // Glyph bytes (bottom row first) of every code 0x20..0x7F.
  std::map<int, std::vector<uint8_t>> allGlyphs() {
    std::string all;
    for (int c = 0x20; c < 0x80; ++c) all += static_cast<char>(c);
    bitmapText(all, 0, kBaseline);
    std::map<int, std::vector<uint8_t>> out;
    for (int c = 0x20; c < 0x80; ++c) out[c] = cellBytes(8 * (c - 0x20), kBaseline);
    return out;
  }
};

TEST_P(BitmapFontTest, ExampleGlyphsHaveTheirExactBytes) {
  const std::map<int, std::vector<uint8_t>> examples = {
      {0x20, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x41, {0x00, 0x82, 0x82, 0xFE, 0x82, 0x82, 0x44, 0x38}},
      {0x54, {0x00, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xFE}},
      {0x5F, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x67, {0x7C, 0x02, 0x7E, 0x82, 0x82, 0x7C, 0x00, 0x00}},
      {0x7F, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  const auto glyphs = allGlyphs();
  for (const auto& [code, bytes] : examples) {
    SCOPED_TRACE(code);
    EXPECT_EQ(glyphs.at(code), bytes);
  }
}

TEST_P(BitmapFontTest, EveryGlyphKeepsTheMetrics) {
  const std::string descending = "gjpqy,;_";
  const auto glyphs = allGlyphs();
  for (const auto& [code, bytes] : glyphs) {
    const char ch = static_cast<char>(code);
    SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << code << " '" << ch << "'");
    // Bottom row only for descenders, the comma, the semicolon, the underscore.
    if (descending.find(ch) == std::string::npos) EXPECT_EQ(bytes[0], 0) << "ink in the bottom row";
    if (descending.find(ch) != std::string::npos) EXPECT_NE(bytes[0], 0) << "no descender";
    // One blank column between characters.
    if (code != 0x5F && code != 0x7F)
      for (int r = 0; r < 8; ++r) EXPECT_EQ(bytes[r] & 1, 0) << "ink in the rightmost column, row " << r;
    // Capitals and digits stand on row 1 and reach row 7.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      EXPECT_NE(bytes[1], 0) << "does not stand on row 1";
      EXPECT_NE(bytes[7], 0) << "does not reach row 7";
    }
    if (code > 0x20) EXPECT_NE(std::count(bytes.begin(), bytes.end(), 0), 8) << "blank";
  }
}

TEST_P(BitmapFontTest, NoTwoGlyphsAreAlike) {
  const auto glyphs = allGlyphs();
  std::map<std::vector<uint8_t>, int> seen;
  for (const auto& [code, bytes] : glyphs) {
    const auto [it, fresh] = seen.emplace(bytes, code);
    EXPECT_TRUE(fresh) << "0x" << std::hex << code << " looks like 0x" << it->second;
  }
}

TEST_P(BitmapFontTest, LowerCaseLettersShareTheXHeight) {
  // Row 5 is the top of the small letters; ascenders reach row 7.
  const auto glyphs = allGlyphs();
  for (char ch : std::string("acegmnopqrsuvwxyz")) {
    SCOPED_TRACE(std::string(1, ch));
    EXPECT_NE(glyphs.at(ch)[5], 0);
    EXPECT_EQ(glyphs.at(ch)[6] | glyphs.at(ch)[7], 0);
  }
  for (char ch : std::string("bdhkl")) {
    SCOPED_TRACE(std::string(1, ch));
    EXPECT_NE(glyphs.at(ch)[7], 0);
  }
}

WY700_HOST_TESTS(BitmapFontTest);

}  // namespace
}  // namespace wy700::testing

// A PNG named as a DrawBitmap argument (`@picture.png`): its pixels packed
// as bitmap rows, and a message for a picture that cannot be read.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/script/script.h"

namespace wy700::script {
namespace {

namespace fs = std::filesystem;

// Writes rows of '#' (white) and '.' (black) as a 1-bit grey PNG.
void writePng(const fs::path& path, const std::vector<std::string>& rows) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The picture's width is taken from the first row alone, so the rows must be non-empty and of
  // equal length.
  image.width = static_cast<png_uint_32>(rows[0].size());
  image.height = static_cast<png_uint_32>(rows.size());
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> gray;
  for (const std::string& r : rows)
    for (char c : r) gray.push_back(c == '#' ? 255 : 0);
  // A stride of 0 tells libpng that the rows lie packed one after another, one byte per pixel.
  // ASSERT_NE leaves only this helper when the write fails, so the calling test still goes on to
  // its parse.
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, gray.data(), 0, nullptr), 0) << image.message;
}

class PngBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from sharing, or deleting,
    // each other's pictures.
    dir_ = fs::temp_directory_path() / ("wy700_png_bitmap_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The directory is where `@name` arguments are looked up, and "t.w7" is the name that error
  // messages begin with.
  ParseOutcome parse(const std::string& text) { return parseScript(text, "t.w7", dir_.string()); }
  fs::path dir_;
};

TEST_F(PngBitmap, PixelsBecomeRowsOfWholeBytesBit7Leftmost) {
  writePng(dir_ / "Mark.PNG", {
                                  "#.........",
                                  "##.......#",
                                  "#.#.....##",
                              });
  // The numbers after the picture match its shape: 3 rows of 2 bytes, since 10 pixels need two
  // whole bytes, with column 9 and row 2 as the last ones.
  const ParseOutcome p = parse("DrawBitmap @Mark.PNG 3 2 0 0 9 2 0");
  ASSERT_TRUE(p.ok()) << p.errors[0].text();
  const SlotCall& c = std::get<SlotCall>(p.script.statements[0].action);
  // The second row, "##.......#", shows the packing: pixels 0 and 1 give 0xC0, and pixel 9 is the
  // second one of the next byte, giving 0x40. The unused low bits of each second byte stay 0.
  EXPECT_EQ(c.args[0].bytes, (std::vector<uint8_t>{0x80, 0x00, 0xC0, 0x40, 0xA0, 0xC0}));
}

TEST_F(PngBitmap, APictureThatCannotBeReadIsAParseError) {
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // anything parses it.
  std::ofstream(dir_ / "raw.png") << "not a picture";
  fs::create_directories(dir_ / "folder.png");
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"DrawBitmap @raw.png 1 1 0 0 0 0 0", "t.w7:1: cannot read bitmap picture 'raw.png': "},
      {"DrawBitmap @missing.png 1 1 0 0 0 0 0", "t.w7:1: cannot read bitmap picture 'missing.png': "},
      {"DrawBitmap @folder.png 1 1 0 0 0 0 0",
       "t.w7:1: cannot read bitmap picture 'folder.png': it is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ParseOutcome p = parse(c.line);
    ASSERT_EQ(p.errors.size(), 1u);
    // rfind with start 0 can match only at the beginning, so this is a prefix test. The first two
    // cases leave the reason after the colon open.
    EXPECT_EQ(p.errors[0].text().rfind(c.message, 0), 0u) << p.errors[0].text();
  }
}

}  // namespace
}  // namespace wy700::script

// Pictures of the screen: a scaled PNG or PBM shows each pixel as a
// scale x scale block, white where the screen has ink, and the difference
// picture colours pixels by which screen has them.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "tools/picture_encoding.h"
#include "tools/png_writer.h"

namespace wy700::tools {
namespace {

// Builds frame buffers from lists of lit pixels, encodes them as pictures and checks the result
// pixel by pixel. PNG output goes back through libpng into an Rgb, so it is judged by an
// independent decoder, while PBM output is compared byte for byte. A screen is 1280 x 400 at one
// bit per pixel, and coordinates outside it must not be passed in, as nothing here checks them.
std::vector<uint8_t> screenWith(std::initializer_list<std::pair<int, int>> pixels) {
  std::vector<uint8_t> fb(kScreenBytes, 0);
  // A row is 160 bytes and the top bit is the leftmost pixel: x = 9 sets 0x40 in byte 1.
  for (const auto& [x, y] : pixels) fb[y * 160 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return fb;
}

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // 3 per pixel
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {bytes[i], bytes[i + 1], bytes[i + 2]};
  }
};

Rgb decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0) << image.message;
  // Set after the header is read, which fills in the format found in the file, and before
  // PNG_IMAGE_SIZE, which sizes the buffer from it.
  image.format = PNG_FORMAT_RGB;
  Rgb out{static_cast<int>(image.width), static_cast<int>(image.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 means rows without padding, as at() assumes.
  EXPECT_NE(png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr), 0) << image.message;
  return out;
}

TEST(PictureEncoding, ScaledPngShowsEachPixelAsABlock) {
  const auto fb = screenWith({{0, 0}, {1279, 399}, {5, 2}});
  for (int scale : {1, 3, 8}) {
    const Rgb picture = decode(encodeScreen(fb, PictureFormat::Png, scale));
    ASSERT_EQ(picture.width, 1280 * scale);
    ASSERT_EQ(picture.height, 400 * scale);
    // The block of (5, 2) and its neighbours, corner to corner.
    for (int y = 2 * scale - 1; y <= 3 * scale; ++y)
      for (int x = 5 * scale - 1; x <= 6 * scale; ++x) {
        // The loops go one pixel beyond the block on each side. At scale 3 they cover x 14 to 18
        // and y 5 to 9, with ink only in 15 to 17 and 6 to 8.
        const bool inside = x >= 5 * scale && x < 6 * scale && y >= 2 * scale && y < 3 * scale;
        EXPECT_EQ(picture.at(x, y)[0], inside ? 255 : 0) << "scale " << scale << " at " << x << "," << y;
      }
    EXPECT_EQ(picture.at(0, 0)[0], 255);
    EXPECT_EQ(picture.at(1280 * scale - 1, 400 * scale - 1)[0], 255);
  }
}

TEST(PictureEncoding, PbmIsBinaryNetpbmWithInkWhite) {
  const auto fb = screenWith({{0, 0}, {9, 0}, {1279, 399}});
  const std::string pbm = encodeScreen(fb, PictureFormat::Pbm, 2);
  const std::string header = "P4\n2560 800\n";
  ASSERT_EQ(pbm.substr(0, header.size()), header);
  // 2560 pixels make 320 bytes a row, with nothing after the last row.
  ASSERT_EQ(pbm.size(), header.size() + 320u * 800);
  const auto row = [&](int y) { return reinterpret_cast<const uint8_t*>(pbm.data() + header.size() + 320 * y); };
  // PBM's 1 is black: ink (white) is 0. Pixel 0 covers bits 0-1, pixel 9 bits 18-19.
  for (int y : {0, 1}) {
    EXPECT_EQ(row(y)[0], 0x3F) << y;
    EXPECT_EQ(row(y)[1], 0xFF) << y;
    // Bits 18-19 are the third and fourth from the top of byte 2: 11001111.
    EXPECT_EQ(row(y)[2], 0xCF) << y;
  }
  EXPECT_EQ(row(2)[0], 0xFF);
  // The last screen pixel fills the two lowest bits of the final byte, in the last two rows.
  EXPECT_EQ(row(799)[319], 0xFC);
}

TEST(PictureEncoding, FormatFollowsTheExtension) {
  EXPECT_EQ(pictureFormatFor("a.pbm"), PictureFormat::Pbm);
  EXPECT_EQ(pictureFormatFor("dir/A.PBM"), PictureFormat::Pbm);
  EXPECT_EQ(pictureFormatFor("a.png"), PictureFormat::Png);
  // Without a dot this is a file name, not an extension, so it gets PNG.
  EXPECT_EQ(pictureFormatFor("pbm"), PictureFormat::Png);
  EXPECT_THROW(encodeScreen(screenWith({}), PictureFormat::Png, 9), std::invalid_argument);
  EXPECT_THROW(encodeScreen(screenWith({}), PictureFormat::Png, 0), std::invalid_argument);
}

TEST(PictureEncoding, DifferenceColoursWhichScreenHasThePixel) {
  const auto expected = screenWith({{10, 10}, {11, 10}});
  const auto actual = screenWith({{11, 10}, {12, 10}});
  const Rgb picture = decode(encodeDifference(expected, actual, 2));
  ASSERT_EQ(picture.width, 2560);
  const std::array<int, 3> black{0, 0, 0}, white{255, 255, 255}, red{255, 48, 48}, green{48, 220, 48};
  EXPECT_EQ(picture.at(20, 20), red);    // only in the expected
  // At scale 2 this is the lower right corner of the block for pixel (11, 10), so the whole block
  // is shown to be coloured.
  EXPECT_EQ(picture.at(23, 21), white);  // in both
  EXPECT_EQ(picture.at(24, 20), green);  // only in the actual
  EXPECT_EQ(picture.at(26, 20), black);
  EXPECT_EQ(picture.at(0, 0), black);
}

}  // namespace
}  // namespace wy700::tools

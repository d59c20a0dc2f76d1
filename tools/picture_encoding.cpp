/*
 * Turns packed 1-bit frame buffers into picture files held in a std::string, without touching the
 * file system. Both encoders throw on a bad scale or a short buffer before any row is built. Each
 * picture row is then made on demand from frame-buffer row y / scale, and goes either straight
 * into the PBM body or through pngInMemory, which drives libpng and takes the row source as a
 * callable.
 */
#include "tools/picture_encoding.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tools/png_writer.h"

namespace wy700::tools {

namespace {

// Rows are 160 bytes with bit 7 leftmost, so x = 10, y = 2 reads byte 2 * 160 + 1 = 321 and shifts
// by 7 - 2 = 5. Coordinates are not checked here.
bool pixelOf(std::span<const uint8_t> fb, int x, int y) {
  return (fb[static_cast<std::size_t>(y) * (kScreenWidth / 8) + x / 8] >> (7 - x % 8)) & 1;
}

void checkScale(int scale) {
  if (scale < 1 || scale > kMaxScale) throw std::invalid_argument("scale " + std::to_string(scale) + " is not 1 to 8");
}

// Frame-buffer row y widened `scale` times into a 1-bit row (bit 7 leftmost).
void scaledRow(std::span<const uint8_t> fb, int y, int scale, std::vector<uint8_t>& row) {
  const std::span<const uint8_t> source = fb.subspan(static_cast<std::size_t>(y) * (kScreenWidth / 8), kScreenWidth / 8);
  if (scale == 1) {
    row.assign(source.begin(), source.end());
    return;
  }
  // Each scale gives whole bytes, 160 * scale. They must start cleared because the loop only sets
  // bits and the caller reuses the vector from row to row.
  row.assign(static_cast<std::size_t>(kScreenWidth) * scale / 8, 0);
  for (int x = 0; x < kScreenWidth; ++x) {
    if (((source[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
    // A set source pixel becomes a run of `scale` bits that may cross a byte: at scale 3, x = 5
    // covers bits 15 to 17, which is 0x01 in byte 1 and 0xC0 in byte 2.
    for (int k = x * scale; k < (x + 1) * scale; ++k) row[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
  }
}

// A PNG written into a string; `row(y, bytes)` fills picture row y.
template <typename RowFn>
std::string pngInMemory(int width, int height, int depth, int colourType, std::span<const png_color> palette,
                        RowFn row) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not start a picture");
  }
  std::vector<uint8_t> bytes;
  // libpng reports a failure by jumping back here with a nonzero value, so this must be set before
  // the calls that write. The partial picture is then dropped.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not encode the picture");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    row(y, bytes);
    png_write_row(png, bytes.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

PictureFormat pictureFormatFor(std::string_view path) {
  if (path.size() < 4) return PictureFormat::Png;
  std::string tail(path.substr(path.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pbm" ? PictureFormat::Pbm : PictureFormat::Png;
}

std::string encodeScreen(std::span<const uint8_t> fb, PictureFormat format, int scale) {
  checkScale(scale);
  if (fb.size() < kScreenBytes) throw std::invalid_argument("frame buffer too small");
  const int width = kScreenWidth * scale, height = kScreenHeight * scale;
  std::vector<uint8_t> row;
  if (format == PictureFormat::Pbm) {
    std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    out.reserve(out.size() + static_cast<std::size_t>(width) / 8 * height);
    for (int y = 0; y < height; ++y) {
      scaledRow(fb, y / scale, scale, row);
      // The width is a multiple of 8, so there are no padding bits for the inversion to disturb:
      // 0xF0 becomes 0x0F.
      for (uint8_t b : row) out.push_back(static_cast<char>(~b));
    }
    return out;
  }
  return pngInMemory(width, height, 1, PNG_COLOR_TYPE_GRAY, {},
                     [&](int y, std::vector<uint8_t>& bytes) { scaledRow(fb, y / scale, scale, bytes); });
}

std::string encodeDifference(std::span<const uint8_t> expected, std::span<const uint8_t> actual, int scale) {
  checkScale(scale);
  if (expected.size() < kScreenBytes || actual.size() < kScreenBytes)
    throw std::invalid_argument("frame buffer too small");
  static const png_color kPalette[] = {{0, 0, 0}, {255, 255, 255}, {255, 48, 48}, {48, 220, 48}};
  const int width = kScreenWidth * scale, height = kScreenHeight * scale;
  return pngInMemory(width, height, 2, PNG_COLOR_TYPE_PALETTE, kPalette, [&](int y, std::vector<uint8_t>& bytes) {
    bytes.assign(static_cast<std::size_t>(width) / 4, 0);
    for (int x = 0; x < width; ++x) {
      const bool want = pixelOf(expected, x / scale, y / scale), got = pixelOf(actual, x / scale, y / scale);
      const int index = want && got ? 1 : want ? 2 : got ? 3 : 0;
      // Four pixels share a byte, leftmost in the top two bits: x = 5 with only `expected` set is
      // index 2 shifted by 4, adding 0x20 to byte 1.
      bytes[x / 4] |= static_cast<uint8_t>(index << (6 - 2 * (x % 4)));
    }
  });
}

}  // namespace wy700::tools

#include "tools/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace wy700::tools {

bool writeScreenPng(const std::string& path, std::span<const uint8_t> fb, std::string& error) {
  if (fb.size() < kScreenBytes) {
    error = "frame buffer too small";
    return false;
  }
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path;
    return false;
  }
  // Frame-buffer rows are already 1-bit grey rows, bit 7 leftmost.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png != nullptr && info != nullptr;  // read again after a longjmp
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y)
      png_write_row(png, const_cast<uint8_t*>(fb.data() + y * (kScreenWidth / 8)));
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) {
    std::filesystem::remove(temporary);
    error = "cannot write " + path;
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary);
    error = "cannot write " + path + ": " + ec.message();
    return false;
  }
  return true;
}

namespace {

// Finishes a read begun on `image`: its pixels as grey, packed into rows of
// (width + 7) / 8 bytes, bit 7 leftmost, a pixel brighter than mid-grey a
// set bit. On failure sets `error` to libpng's message.
std::optional<std::vector<uint8_t>> finishAsBits(png_image& image, std::string& error) {
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> gray(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  const std::size_t rowBytes = (image.width + 7) / 8;
  std::vector<uint8_t> bits(rowBytes * image.height, 0);
  for (std::size_t y = 0; y < image.height; ++y)
    for (std::size_t x = 0; x < image.width; ++x)
      if (gray[y * image.width + x] >= 128) bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

}  // namespace

std::optional<std::vector<uint8_t>> readScreenPng(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = "cannot read " + path + ": " + image.message;
    return std::nullopt;
  }
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    error = path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            ", not 1280 x 400";
    return std::nullopt;
  }
  auto fb = finishAsBits(image, error);
  if (!fb) error = "cannot read " + path + ": " + error;
  return fb;
}

std::optional<PngBits> readPngBits(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = image.message;
    return std::nullopt;
  }
  PngBits out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  auto bits = finishAsBits(image, error);
  if (!bits) return std::nullopt;
  out.bytes = std::move(*bits);
  return out;
}

}  // namespace wy700::tools

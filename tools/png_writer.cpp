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
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> gray(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr) == 0) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<uint8_t> fb(kScreenBytes, 0);
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
    if (gray[i] >= 128) fb[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
  return fb;
}

}  // namespace wy700::tools

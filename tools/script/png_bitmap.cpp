#include "tools/script/png_bitmap.h"

#include <png.h>

#include <cctype>

namespace wy700::script {

bool isPngName(const std::string& file) {
  if (file.size() < 4) return false;
  std::string ext = file.substr(file.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png";
}

std::optional<PngBitmap> readPngBitmap(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> gray(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  PngBitmap out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  const std::size_t rowBytes = (image.width + 7) / 8;
  out.bytes.assign(rowBytes * image.height, 0);
  for (std::size_t y = 0; y < image.height; ++y)
    for (std::size_t x = 0; x < image.width; ++x)
      if (gray[y * image.width + x] >= 128)
        out.bytes[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return out;
}

}  // namespace wy700::script

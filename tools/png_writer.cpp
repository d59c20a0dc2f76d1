/*
 * Converts between the screen's packed 1-bit rows and PNG, with libpng's row writer for encoding
 * and its png_image interface for decoding. Reading has two stages sharing one png_image:
 * beginRead parses the header so that callers can judge the dimensions, then finishAsBits decodes
 * and packs the pixels. A caller that stops between the two must free the image itself. Writing to
 * disk goes through OutputFiles.
 */
#include "tools/png_writer.h"

#include <png.h>

#include "tools/input_file.h"
#include "tools/output_files.h"

namespace wy700::tools {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
void noFlush(png_structp) {}

// libpng's message is kept for the caller instead of printed.
void keepError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng requires an error handler not to return; this lands at the setjmp in encodeScreenPng,
  // with the message already stored.
  png_longjmp(png, 1);
}
void noWarning(png_structp, png_const_charp) {}

// Starts a read of `file` and checks its size; the pixels stay undecoded.
bool beginRead(png_image& image, std::string_view file, std::string& error) {
  image = png_image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    error = image.message;
    return false;
  }
  return true;
}

// Finishes a read begun on `image`: its pixels as grey, packed into rows of
// (width + 7) / 8 bytes, bit 7 leftmost, a pixel brighter than mid-grey a
// set bit. On failure sets `error` to libpng's message.
std::optional<std::vector<uint8_t>> finishAsBits(png_image& image, std::string& error) {
  image.format = PNG_FORMAT_GRAY;
  // The size is computed from the format, so that is set first. Zero-filling matters too: with no
  // background given, libpng blends transparency onto what the buffer holds, so fully transparent
  // pixels come out black.
  std::vector<uint8_t> gray(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  // At width 10 a row takes 2 bytes and pixel 9 is bit 0x40 of the second. Grey 128 is the lowest
  // value that counts as set.
  const std::size_t rowBytes = (image.width + 7) / 8;
  std::vector<uint8_t> bits(rowBytes * image.height, 0);
  for (std::size_t y = 0; y < image.height; ++y)
    for (std::size_t x = 0; x < image.width; ++x)
      if (gray[y * image.width + x] >= 128) bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

}  // namespace

std::optional<std::string> encodeScreenPng(std::span<const uint8_t> fb, std::string& error) {
  // 400 rows of 160 bytes make 64000, so this check covers each row pointer handed to libpng
  // below; extra bytes are ignored.
  if (fb.size() < kScreenBytes) {
    error = "frame buffer too small";
    return std::nullopt;
  }
  std::string out;
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, keepError, noWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png != nullptr && info != nullptr;  // read again after a longjmp
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, appendBytes, noFlush);
    // Frame-buffer rows are already 1-bit grey rows, bit 7 leftmost.
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y)
      png_write_row(png, const_cast<uint8_t*>(fb.data() + y * (kScreenWidth / 8)));
    png_write_end(png, nullptr);
  } else {
    // Reached when libpng could not be set up or after keepError jumped; either way the handles
    // are released below, null or not.
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    error = message.empty() ? "the PNG encoder failed" : message;
    return std::nullopt;
  }
  return out;
}

bool writeScreenPng(const std::string& path, std::span<const uint8_t> fb, std::string& error) {
  auto bytes = encodeScreenPng(fb, error);
  if (!bytes) return false;
  OutputFiles outputs;
  const auto index = outputs.add("-o", path, error);
  if (!index) return false;
  outputs.setBytes(*index, std::move(*bytes));
  return outputs.commit(error);
}

std::optional<std::vector<uint8_t>> decodeScreenPng(std::string_view file, std::string& error) {
  png_image image;
  if (!beginRead(image, file, error)) return std::nullopt;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    // finishAsBits is not reached on this path, so the read state is released here; width and
    // height stay readable in the struct.
    png_image_free(&image);
    error = "the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            ", not 1280 x 400";
    return std::nullopt;
  }
  return finishAsBits(image, error);
}

std::optional<std::vector<uint8_t>> readScreenPng(const std::string& path, std::string& error) {
  auto file = readInput(path, {kPictureFileLimit, false}, error);
  std::optional<std::vector<uint8_t>> fb;
  if (file) fb = decodeScreenPng(file->bytes, error);
  // Covers both a file that could not be read and one that could not be decoded, since fb is empty
  // either way.
  if (!fb) error = "cannot read " + path + ": " + error;
  return fb;
}

std::optional<PngBits> decodePngBits(std::string_view file, std::size_t maxBytes, std::string& error) {
  png_image image;
  if (!beginRead(image, file, error)) return std::nullopt;
  // Widening to 64 bits before adding 7 keeps the sum and product from wrapping. A 10 x 3 picture
  // needs 2 * 3 = 6 bytes; a total equal to maxBytes is accepted.
  const uint64_t packed = (uint64_t{image.width} + 7) / 8 * image.height;
  if (packed > maxBytes) {
    error = "its " + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels take " +
            std::to_string(packed) + " bytes as bitmap rows, more than the " + sizeText(maxBytes) +
            " a bitmap may have";
    png_image_free(&image);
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

// The screen as a 1-bit PNG: a drawn pixel is white, background black,
// exactly as the board shows it. Pictures are decoded from bytes already
// read (tools/input_file.h), and their size is checked from the header
// before any pixel is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wy700::tools {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 400;
constexpr std::size_t kScreenBytes = 64000;
// The largest picture file read: a 1280 x 400 picture at 16 bits per
// channel with alpha is 4 MB of pixels before compression.
constexpr std::size_t kPictureFileLimit = std::size_t{16} << 20;

// The screen encoded as a PNG file's bytes; nullopt with `error` set when
// libpng fails.
std::optional<std::string> encodeScreenPng(std::span<const uint8_t> frameBuffer, std::string& error);
// Encodes and writes the screen to `path` as `wy700 run -o` does
// (tools/output_files.h); on failure returns false and sets `error`.
bool writeScreenPng(const std::string& path, std::span<const uint8_t> frameBuffer, std::string& error);

// A 1280 x 400 PNG as frame-buffer bytes (any pixel brighter than mid-grey
// counts as drawn). `error` is the reason alone.
std::optional<std::vector<uint8_t>> decodeScreenPng(std::string_view file, std::string& error);
// Reads the file at `path` and decodes it; `error` is "cannot read PATH: reason".
std::optional<std::vector<uint8_t>> readScreenPng(const std::string& path, std::string& error);

// A PNG of any size, depth and colour type read as grey, in rows of
// (width + 7) / 8 bytes from top to bottom, bit 7 the leftmost pixel; a
// pixel brighter than mid-grey is a set bit, the bits past the last column
// 0. A picture whose rows would take more than `maxBytes` is refused from
// its header. On failure sets `error` to the reason.
struct PngBits {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};
std::optional<PngBits> decodePngBits(std::string_view file, std::size_t maxBytes, std::string& error);

}  // namespace wy700::tools

// The screen as a 1-bit PNG: a drawn pixel is white, background black,
// exactly as the board shows it.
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

// Writes atomically (a temporary file renamed into place); on failure
// returns false and sets `error`.
bool writeScreenPng(const std::string& path, std::span<const uint8_t> frameBuffer,
                    std::string& error);
// Reads a 1280 x 400 PNG back into frame-buffer bytes (any pixel brighter
// than mid-grey counts as drawn).
std::optional<std::vector<uint8_t>> readScreenPng(const std::string& path, std::string& error);

// A PNG of any size, depth and colour type read as grey, in rows of
// (width + 7) / 8 bytes from top to bottom, bit 7 the leftmost pixel; a
// pixel brighter than mid-grey is a set bit, the bits past the last column
// 0. On failure sets `error` to libpng's message.
struct PngBits {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};
std::optional<PngBits> readPngBits(const std::string& path, std::string& error);

}  // namespace wy700::tools

// The screen as picture files in memory, for -o, `save` and --diff: a
// 1-bit PNG or Netpbm PBM at a whole-number scale, and a colour picture of
// where two screens differ. A drawn pixel is white in every one, as the
// board shows it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wy700::tools {

constexpr int kMaxScale = 8;

enum class PictureFormat { Png, Pbm };
// By the name's extension, in any case: .pbm is PBM, anything else PNG.
PictureFormat pictureFormatFor(std::string_view path);

// The 1280 x 400 frame buffer as a 1-bit PNG or a binary PBM (P4), each
// pixel `scale` x `scale` (1 to kMaxScale) pixels of the picture. PBM's 1
// is black, so its bits are the frame buffer's inverted.
std::string encodeScreen(std::span<const uint8_t> frameBuffer, PictureFormat format, int scale = 1);

// Where `expected` and `actual` differ, as a 2-bit palette PNG of the
// screen's size at `scale`: black where neither has a pixel, white where
// both have, red where only the expected has, green where only the actual
// has.
std::string encodeDifference(std::span<const uint8_t> expected, std::span<const uint8_t> actual, int scale = 1);

}  // namespace wy700::tools

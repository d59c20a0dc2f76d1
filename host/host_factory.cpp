/*
 * Picks the host implementation by its kind string and settles which file an image host loads: an
 * explicit path wins over a non-empty WY700_IMAGE, which wins over the compiled-in name. An
 * unknown kind throws std::invalid_argument.
 */
#include <stdexcept>

#include "host/host.h"

#ifndef WY700_DEFAULT_IMAGE
#define WY700_DEFAULT_IMAGE "WY700.DRV"
#endif

namespace wy700::host {

std::unique_ptr<Host> makeNativeHost();
std::unique_ptr<Host> makeImageHost(const std::string& path);

std::string defaultImagePath() {
  if (const char* env = std::getenv("WY700_IMAGE"); env != nullptr && *env != 0) return env;
  return WY700_DEFAULT_IMAGE;
}

std::unique_ptr<Host> makeHost(std::string_view kind, const std::string& imagePath) {
  if (kind == "native") return makeNativeHost();
  if (kind == "image") return makeImageHost(imagePath.empty() ? defaultImagePath() : imagePath);
  throw std::invalid_argument("unknown host kind " + std::string(kind) + " (native or image)");
}

}  // namespace wy700::host

// PLACEHOLDER until the image host lands.
#include <stdexcept>

#include "host/host.h"

namespace wy700::host {
std::unique_ptr<Host> makeImageHost(const std::string& path) {
  throw std::runtime_error("the image host is not built yet (" + path + ")");
}
}  // namespace wy700::host

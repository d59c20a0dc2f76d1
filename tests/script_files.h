// The call scripts of a directory (examples/, tests/cross_host/): the
// names of its .w7 files without the extension, sorted, so every run lists
// the tests in the same order. A missing directory gives no names.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace wy700::testing {

inline std::vector<std::string> scriptNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".w7") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace wy700::testing

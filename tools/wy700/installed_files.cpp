// An installed wy700 (make install) finds the DOS image and the DOS host
// program it was installed with, PREFIX/share/wy700/, instead of the build
// tree it was compiled in; WY700_IMAGE and WY700_DOS_HOST still win.
#include <cstdlib>
#include <filesystem>

#include "tools/wy700/commands.h"

namespace wy700::tool {

namespace fs = std::filesystem;

void useInstalledFiles() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const fs::path share = exe.parent_path().parent_path() / "share" / "wy700";
  for (const auto& [variable, file] : {std::pair{"WY700_IMAGE", "WY700.DRV"}, std::pair{"WY700_DOS_HOST", "W7HOST.COM"}}) {
    const char* set = std::getenv(variable);
    if (set != nullptr && *set != 0) continue;
    if (fs::is_regular_file(share / file, ec)) setenv(variable, (share / file).c_str(), 0);
  }
}

}  // namespace wy700::tool

/*
 * Tests a file name for the .png extension in any letter case, without opening the file.
 */
#include "tools/script/png_bitmap.h"

#include <cctype>

namespace wy700::script {

bool isPngName(const std::string& file) {
  if (file.size() < 4) return false;
  std::string ext = file.substr(file.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png";
}

}  // namespace wy700::script

#include "tools/wy700/pictures.h"

#include <filesystem>
#include <iostream>

#include "tools/picture_encoding.h"

namespace wy700::tool {

namespace {

std::string absolute(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : p.string();
}

}  // namespace

bool declarePictures(const script::Script& script, const RunArgs& args, PictureOutputs& pictures) {
  std::vector<std::pair<std::string, std::string>> named;  // absolute path, what names it
  if (!args.png.empty()) named.push_back({absolute(args.png), "-o"});
  if (!args.raw.empty()) named.push_back({absolute(args.raw), "--raw"});
  if (!args.diff.empty()) named.push_back({absolute(args.diff), "--diff"});
  for (const script::Statement& st : script.statements) {
    const auto* save = std::get_if<script::SaveScreen>(&st.action);
    if (save == nullptr) continue;
    pictures.saves.push_back(save->path);
    named.push_back({absolute(save->path), "save on " + script.fileOf(st) + ":" + std::to_string(st.line)});
  }
  for (std::size_t i = 0; i < named.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (named[i].first == named[j].first) {
        std::cerr << "wy700: " << named[j].second << " and " << named[i].second << " name the same file "
                  << named[i].first << "\n";
        return false;
      }
  return true;
}

void PictureOutputs::hook(script::RunOptions& options, const RunArgs& args) {
  const int scale = args.scale;
  options.save = [this, scale](const script::SaveScreen& s, std::span<const uint8_t> fb) {
    files.push_back({s.path, tools::encodeScreen(fb, tools::pictureFormatFor(s.path), scale)});
  };
  if (args.diff.empty()) return;
  const std::string diff = args.diff;
  options.imageMismatch = [this, scale, diff](const script::ExpectImage& e, std::span<const uint8_t> fb) {
    if (diffWritten) return std::string("; only the first difference is in ") + diff;
    diffWritten = true;
    files.push_back({diff, tools::encodeDifference(*e.frameBuffer, fb, scale)});
    return "; the difference is in " + diff;
  };
}

}  // namespace wy700::tool

/*
 * Collects the pictures that a script's saves and --diff ask for as entries in the run's shared
 * OutputFiles. declare has to come first: it reserves the entries whose indexes the callbacks set
 * by hook look up. The callbacks only store encoded bytes in memory, and the caller commits them.
 */
#include "tools/wy700/pictures.h"

#include <iostream>
#include <stdexcept>

#include "tools/picture_encoding.h"

namespace wy700::tool {

bool PictureOutputs::declare(const script::Script& script, const RunArgs& args) {
  std::string error;
  if (!args.diff.empty() && !(diff_ = outputs_.add("--diff", args.diff, error))) {
    std::cerr << "wy700: " << error << "\n";
    return false;
  }
  for (const script::Script::Save& save : script.saves) {
    const std::string option = "save on " + save.file + ":" + std::to_string(save.line);
    const auto index = outputs_.add(option, save.path, error);
    if (!index) {
      std::cerr << "wy700: " << error << "\n";
      return false;
    }
    saves_[save.path] = *index;
  }
  return true;
}

// The callbacks keep `this`, so the object must outlive the run that uses these options.
void PictureOutputs::hook(script::RunOptions& options, const RunArgs& args) {
  const int scale = args.scale;
  if (!saves_.empty())
    options.save = [this, scale](const script::SaveScreen& s, std::span<const uint8_t> fb) {
      std::string bytes = tools::encodeScreen(fb, tools::pictureFormatFor(s.path), scale);
      // Counts encoded bytes, after scaling, and before the picture is stored; the limit is
      // 67,108,864 bytes.
      held_ += bytes.size();
      if (held_ > kHeldBytes)  // stops the run with this line named; nothing is written
        throw std::runtime_error("the pictures saved by this run add up to more than " +
                                 std::to_string(kHeldBytes >> 20) + " MB (fewer save lines, or a smaller --scale)");
      outputs_.setBytes(saves_.at(s.path), std::move(bytes));
    };
  if (!diff_) return;
  options.imageMismatch = [this, scale](const script::ExpectImage& e, std::span<const uint8_t> fb) {
    const std::string& path = outputs_.pathOf(*diff_);
    // Later mismatches keep the first picture and only refer to it.
    if (diffWritten_) return "; only the first difference is in " + path;
    diffWritten_ = true;
    outputs_.setBytes(*diff_, tools::encodeDifference(*e.frameBuffer, fb, scale));
    return "; the difference is in " + path;
  };
}

}  // namespace wy700::tool

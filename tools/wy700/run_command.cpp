// wy700 run: parse the whole script, run it, check its expectations and
// write the screen. Output files appear whole or not at all.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/image_host.h"
#include "tools/picture_encoding.h"
#include "tools/png_writer.h"
#include "tools/script/runner.h"
#include "tools/wy700/commands.h"
#include "tools/wy700/pictures.h"
#include "tools/wy700/progress.h"

namespace wy700::tool {

namespace {

namespace fs = std::filesystem;

bool writeRaw(const std::string& path, std::span<const uint8_t> fb, std::string& error) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(fb.data()), static_cast<std::streamsize>(tools::kScreenBytes));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      error = "cannot write " + path;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool writeBytes(const std::string& path, const std::string& bytes, std::string& error) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      error = "cannot write " + path;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Both outputs or neither: the raw dump goes first, and is taken back if
// the PNG cannot be written.
bool writeOutputs(const RunArgs& args, std::span<const uint8_t> fb, const PictureOutputs& pictures) {
  std::string error;
  if (!args.raw.empty() && !writeRaw(args.raw, fb, error)) {
    std::cerr << "wy700: " << error << "\n";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> files = pictures.files;
  if (!args.png.empty())
    files.push_back({args.png, tools::encodeScreen(fb, tools::pictureFormatFor(args.png), args.scale)});
  for (const auto& [path, bytes] : files) {
    if (!writeBytes(path, bytes, error)) {
      std::cerr << "wy700: " << error << "\n";
      if (!args.raw.empty()) {
        std::error_code ignored;
        fs::remove(args.raw, ignored);
      }
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<host::Host> openHost(const std::string& image) {
  if (!image.empty()) {
    std::error_code ec;
    if (!fs::is_regular_file(image, ec)) {
      std::cerr << "wy700: no DOS image at " << image << "\n";
      return nullptr;
    }
  }
  try {
    return image.empty() ? host::makeHost("native") : host::makeHost("image", image);
  } catch (const std::exception& e) {
    if (image.empty())
      std::cerr << "wy700: cannot start the native build: " << e.what() << "\n";
    else
      std::cerr << "wy700: cannot load the DOS image " << image << ": " << e.what() << "\n";
    return nullptr;
  }
}

namespace {

// Two outputs naming one file, or an output naming the script, would
// destroy what the run needs or writes.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path pa = fs::weakly_canonical(a, ec);
  if (ec) return false;
  const fs::path pb = fs::weakly_canonical(b, ec);
  return !ec && pa == pb;
}

bool outputsAreSafe(const RunArgs& args) {
  if (!args.png.empty() && !args.raw.empty() && sameFile(args.png, args.raw)) {
    std::cerr << "wy700: -o and --raw name the same file " << args.png << "\n";
    return false;
  }
  for (const auto& [option, path] : {std::pair{"-o", &args.png}, std::pair{"--raw", &args.raw}}) {
    if (!path->empty() && sameFile(*path, args.script)) {
      std::cerr << "wy700: " << option << " names the script " << args.script << " itself\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int runCommand(const RunArgs& args) {
  if (!outputsAreSafe(args)) return 2;
  const script::ParseOutcome parsed = script::parseScriptFile(args.script);
  if (!parsed.ok()) {
    for (const script::ScriptError& e : parsed.errors) std::cerr << e.text() << "\n";
    if (parsed.unlisted > 0) std::cerr << args.script << ": and " << parsed.unlisted << " more\n";
    return 2;
  }
  if (args.counts && args.dosbox) {
    std::cerr << "wy700: --counts counts on the emulated CPU (--image), not under --dosbox\n";
    return 2;
  }
  if (args.counts && args.image.empty()) {
    std::cerr << "wy700: --counts needs --image: only the DOS image's instructions are counted\n";
    return 2;
  }
  PictureOutputs pictures;
  if (!declarePictures(parsed.script, args, pictures)) return 2;
  script::RunOptions options;
  pictures.hook(options, args);
  if (args.trace) options.trace = &std::cout;
  if (args.warn) options.warnings = &std::cerr;
  script::RunOutcome outcome;
  std::unique_ptr<host::Host> host;
  if (args.dosbox) {
    host = runOnDosbox(parsed.script, args, options, outcome);
    if (!host) return 2;
  } else {
    host = openHost(args.image);
    if (!host) return 2;
    if (args.counts) {
      host->countInstructions(true);
      options.counts = &std::cout;
    }
    std::atomic<std::size_t> done{0};
    options.progress = &done;
    const Progress progress(args.script, &done, parsed.script.statements.size());
    outcome = script::runScript(parsed.script, *host, options);
  }
  if (const auto* image = dynamic_cast<const host::ImageHost*>(host.get()); args.counts && image != nullptr)
    std::cout << args.script << ": driver stack: deepest use " << image->maxDriverStackBytes() << " of "
              << image->driverStackBytes() << " bytes\n";
  std::cout.flush();
  if (outcome.error) {
    std::cerr << outcome.error->text() << "\n";
    return 2;
  }
  for (const std::string& f : outcome.failures) std::cerr << f << "\n";
  // The screen is written after failed expectations too: it shows what went wrong.
  if (!writeOutputs(args, host->frameBuffer(), pictures)) return 2;
  return outcome.exitStatus();
}

}  // namespace wy700::tool

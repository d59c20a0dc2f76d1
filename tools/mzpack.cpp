// mzpack: wraps a flat real-mode binary into a DOS MZ executable.
//
//   mzpack <flat.bin> <out.exe> --size BYTES [--reloc OFFSET]... [--entry IP] [--stack SP]
//
// The flat binary is the whole load module (code, data and zero-filled
// state), linked at offset 0 of its segment, and exactly --size bytes long
// (the linker's end of the image). A flat binary with bytes after that
// (a tail) is refused: some DOS loaders read whole 512-byte pages whatever
// the header's last-page count says, and would write a tail over the memory
// that follows the block the host made for the module. Each --reloc names the offset
// of a segment word inside the load module that the loader must add the
// load segment to. --entry and --stack give the program's CS:IP = 0:IP and
// SS:SP = 0:SP, both relative to the load segment. Numbers may be decimal
// or 0x-hexadecimal.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFixedHeaderBytes = 0x1C;
constexpr std::size_t kPageBytes = 512;
constexpr std::size_t kParagraphBytes = 16;
constexpr std::size_t kMaxLoadModule = 0xFFFF0;

unsigned long parseNumber(const std::string& text, const char* what, unsigned long max) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value > max) throw std::runtime_error(std::string("bad ") + what + " '" + text + "'");
  return value;
}

void put16(std::vector<uint8_t>& out, std::size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct Options {
  std::string input;
  std::string output;
  std::vector<uint16_t> relocations;
  uint16_t entry = 0;
  uint16_t stack = 0;
  long size = -1;
};

Options parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what, unsigned long max = 0xFFFF) {
      if (i + 1 >= argc) throw std::runtime_error(std::string(what) + " needs a value");
      return parseNumber(argv[++i], what, max);
    };
    if (a == "--reloc") o.relocations.push_back(static_cast<uint16_t>(value("--reloc")));
    else if (a == "--entry") o.entry = static_cast<uint16_t>(value("--entry"));
    else if (a == "--stack") o.stack = static_cast<uint16_t>(value("--stack"));
    else if (a == "--size") {
      o.size = static_cast<long>(value("--size", LONG_MAX));
      if (o.size == 0) throw std::runtime_error(std::string("bad --size '") + argv[i] + "'");
    }
    else positional.push_back(a);
  }
  if (positional.size() != 2 || o.size < 0)
    throw std::runtime_error("usage: mzpack <flat.bin> <out.exe> --size BYTES [--reloc OFF]... [--entry IP] [--stack SP]");
  o.input = positional[0];
  o.output = positional[1];
  return o;
}

std::vector<uint8_t> pack(const std::vector<uint8_t>& module, const Options& o) {
  if (module.empty()) throw std::runtime_error(o.input + ": empty load module");
  const std::size_t size = static_cast<std::size_t>(o.size);
  if (module.size() > size)
    throw std::runtime_error(o.input + ": " + std::to_string(module.size() - size) +
                             " bytes follow the " + std::to_string(size) +
                             "-byte load module (a tail); a loader reading whole pages would load them too");
  if (module.size() < size)
    throw std::runtime_error(o.input + ": " + std::to_string(module.size()) + " bytes, shorter than the " +
                             std::to_string(size) + "-byte load module");
  if (module.size() > kMaxLoadModule) throw std::runtime_error(o.input + ": load module too large");
  for (uint16_t r : o.relocations)
    if (r + 2u > module.size())
      throw std::runtime_error("relocation at " + std::to_string(r) + " lies outside the load module");

  const std::size_t headerBytes =
      (kFixedHeaderBytes + 4 * o.relocations.size() + kParagraphBytes - 1) / kParagraphBytes *
      kParagraphBytes;
  const std::size_t fileBytes = headerBytes + module.size();
  std::vector<uint8_t> out(headerBytes, 0);
  out[0] = 'M';
  out[1] = 'Z';
  put16(out, 0x02, static_cast<uint16_t>(fileBytes % kPageBytes));                    // last page
  put16(out, 0x04, static_cast<uint16_t>((fileBytes + kPageBytes - 1) / kPageBytes));  // pages
  put16(out, 0x06, static_cast<uint16_t>(o.relocations.size()));
  put16(out, 0x08, static_cast<uint16_t>(headerBytes / kParagraphBytes));
  put16(out, 0x0A, 0);       // minimum extra paragraphs: the state is in the module
  put16(out, 0x0C, 0xFFFF);  // maximum extra paragraphs
  put16(out, 0x0E, 0);       // SS, relative
  put16(out, 0x10, o.stack);
  put16(out, 0x12, 0);  // checksum
  put16(out, 0x14, o.entry);
  put16(out, 0x16, 0);  // CS, relative
  put16(out, 0x18, static_cast<uint16_t>(kFixedHeaderBytes));
  put16(out, 0x1A, 0);  // overlay
  for (std::size_t i = 0; i < o.relocations.size(); ++i) {
    put16(out, kFixedHeaderBytes + 4 * i, o.relocations[i]);  // offset
    put16(out, kFixedHeaderBytes + 4 * i + 2, 0);             // segment
  }
  out.insert(out.end(), module.begin(), module.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    std::ifstream in(o.input, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + o.input);
    const std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> exe = pack(module, o);
    std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(exe.data()), static_cast<std::streamsize>(exe.size()));
    if (!out) throw std::runtime_error("cannot write " + o.output);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mzpack: %s\n", e.what());
    return 1;
  }
}

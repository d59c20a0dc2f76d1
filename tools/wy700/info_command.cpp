// wy700 info: what the driver tells a host that loads it, and the slots a
// script can call.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/image_host.h"
#include "host/slot_catalog.h"
#include "shell/image_symbols.h"
#include "tools/script/runner.h"
#include "tools/wy700/commands.h"
#include "tools/wy700/image_report.h"

namespace wy700::tool {

namespace {

// Four digits at least, padded with zeros: 0x2A gives "0x002A". A uint16_t never needs more than
// four, so six characters and the NUL fit the 8 bytes.
std::string hex4(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// The NUL-terminated text at `at`, or empty when it is not readable text.
std::string textAt(const host::Host& h, host::FarPtr at) {
  std::string out;
  // The cast keeps the offset inside the segment, so text at offset 0xFFFF goes on at offset 0.
  // The bound of 256 ends the scan when the pointer leads to memory without a NUL.
  for (uint16_t i = 0; i < 256; ++i) {
    const uint8_t c = h.read8({at.segment, static_cast<uint16_t>(at.offset + i)});
    if (c == 0) return out;
    // One byte outside 0x20 to 0x7E discards what was gathered so far, so the caller gets the
    // whole text or an empty string, not a cut one.
    if (c < 0x20 || c >= 0x7F) return "";
    out += static_cast<char>(c);
  }
  return "";
}

// File size, and how the load module divides: code below the data area,
// then constants and state, then the driver's own stack (zeros in the file).
std::string imageSize(const std::string& path) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  // The error_code overload does not throw for a missing file, so a size that cannot be read costs
  // only this field.
  if (ec) return "unknown";
  std::string out = std::to_string(bytes) + " bytes";
  // When the module cannot be parsed, the line keeps the file size alone: the text is appended
  // only after both calls have succeeded.
  try {
    const host::MzImage image = host::readMzImage(path);
    const host::ImageFigures f = host::imageFigures(image);
    out += ", load module " + std::to_string(image.module.size()) + " bytes: code " + std::to_string(f.code) +
           ", data " + std::to_string(f.data) + ", stack " + std::to_string(f.stack);
  } catch (const std::exception&) {
  }
  return out;
}

// Empty for the other result kinds; infoCommand then adds nothing to the slot's line.
std::string resultText(int slot) {
  switch (script::resultKind(slot)) {
    case script::ResultKind::Word: return "-> word";
    case script::ResultKind::Byte: return "-> byte";
    case script::ResultKind::FarPointer: return "-> far pointer";
    default: return "";
  }
}

}  // namespace

int infoCommand(const InfoArgs& args) {
  // Refused before a host is opened, so this mistake costs no start-up and prints nothing on
  // standard output.
  if (args.sizes && args.image.empty()) {
    std::cerr << "wy700: --sizes needs --image: the sizes are those of the DOS image's functions\n";
    return 2;
  }
  std::unique_ptr<host::Host> host = openHost(args.image);
  if (!host) return 2;
  try {
    // Only this first result is reported below; the second handshake is made for its console text
    // and its result is dropped.
    const host::HandshakeResult hs = host->handshake(0xA55A);
    // A loud handshake on the same machine prints the banner.
    host->handshake(0xA55B);
    std::string banner = host->console();
    while (!banner.empty() && (banner.back() == '\n' || banner.back() == '\r')) banner.pop_back();

    // The header holds the pointer as offset at 3 and segment at 5, while FarPtr takes the segment
    // first. The words 0x0120 at 3 and 0x1000 at 5 give 1000:0120.
    const host::FarPtr descriptionPtr{host->read16({host->driverSegment(), 5}),
                                      host->read16({host->driverSegment(), 3})};
    std::string description = textAt(*host, descriptionPtr);
    std::string source = "image header pointer " + hex4(descriptionPtr.segment) + ":" +
                         hex4(descriptionPtr.offset);
    // The source changes together with the text, so the device line tells which of the two was
    // printed.
    if (description.empty()) {
      description = DeviceDescription;
      source = "the native build's constant";
    }

    // Printing starts only after the handshakes and header reads, so an exception in those leaves
    // just the message on standard error.
    std::cout << "build         " << (args.image.empty() ? "native" : "DOS image " + args.image) << "\n";
    if (!args.image.empty()) std::cout << "image size    " << imageSize(args.image) << "\n";
    if (args.sizes) {
      const auto symbols = imageSymbols(args.image, args.symbols, std::cerr);
      if (!symbols) return 2;
      // Reads the image again for its code size, against which the shares are taken. Unlike in
      // imageSize, a parse failure here goes to the catch below and ends the command with status
      // 2.
      printLargestFunctions(*symbols, host::imageFigures(host::readMzImage(args.image)).code, 15, std::cout);
    }
    std::cout << "handshake     driverCode " << hs.block.driverCode << ", tableOffset "
              << hex4(hs.block.tableOffset) << ", tableSegment " << hex4(hs.block.tableSegment)
              << ", deviceInfo " << hs.block.deviceInfo << "\n";
    // A paragraph is 16 bytes: 0x0800 prints as 32768 bytes.
    std::cout << "size          " << hex4(hs.size) << " paragraphs (" << hs.size * 16u << " bytes)\n";
    std::cout << "banner        " << banner << "\n";
    std::cout << "device        " << description << " (" << source << ")\n";
    std::cout << "slots         " << host::slotCatalog().size()
              << " (arguments in push order, name:kind; out-cells are placed by the tool; wy700 help NAME tells what\n"
                 "              they mean)\n";
    for (const host::SlotDescription& s : host::slotCatalog()) {
      char head[48];
      // The string copy gives %s a NUL-terminated name and lives until the call returns. Names
      // shorter than 16 characters are padded so the word counts line up.
      std::snprintf(head, sizeof head, "  %2d  %-16s %d words", s.number, std::string(s.name).c_str(),
                    s.words);
      std::string line = head;
      if (!s.args.empty()) line += " ";
      for (const host::ArgDescription& a : s.args) line += " " + a.name + ":" + host::argKindName(a.kind);
      const std::string result = resultText(s.number);
      if (!result.empty()) line += "  " + result;
      std::cout << line << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "wy700: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace wy700::tool

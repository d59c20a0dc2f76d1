// DriverEntry: fills in the host's HandshakeBlock, asks DOS to trim the
// driver's block to its size, prints the banner and returns the size.
#include "platform/platform.h"
#include "shell/dispatch.h"
#include "core/driver_state.h"
#include "shell/image_symbols.h"

namespace wy700 {

namespace {
constexpr uint16_t SILENT_MAGIC = 0xA55A;
constexpr uint16_t LOUD_MAGIC = 0xA55B;

enum BlockField : uint16_t {
  DRIVER_CODE_FIELD = 0,
  TABLE_OFFSET_FIELD = 2,
  TABLE_SEGMENT_FIELD = 4,
  HOST_MAGIC_FIELD = 6,
  DEVICE_INFO_FIELD = 8,
};
}  // namespace

// Paragraph where the data area starts, plus the paragraphs its last byte
// lies into it, plus two: covers the whole image including its state.
uint16_t driverSizeParagraphs() {
  return static_cast<uint16_t>((platform::dataAreaStart() >> 4) +
                               (platform::dataAreaLastByte() >> 4) + 2);
}

uint32_t DriverEntry(const uint16_t* args) {
  const FarArg block = argFar(args, 0);
  auto field = [&](BlockField f) { return static_cast<uint16_t>(block.offset + f); };

  const uint16_t magic = platform::farRead16(block.segment, field(HOST_MAGIC_FIELD));
  if (magic == SILENT_MAGIC || magic == LOUD_MAGIC)
    platform::farWrite16(block.segment, field(DEVICE_INFO_FIELD), DEVICE_INFO);

  const uint16_t size = driverSizeParagraphs();
  if (magic != SILENT_MAGIC) {
    platform::dosResize(platform::codeSegment(), size);
    platform::dosPrint(Banner);
  }

  platform::farWrite16(block.segment, field(DRIVER_CODE_FIELD), DRIVER_CODE);
  platform::farWrite16(block.segment, field(TABLE_OFFSET_FIELD), TABLE_OFFSET);
  platform::farWrite16(block.segment, field(TABLE_SEGMENT_FIELD), platform::codeSegment());
  return size;
}

uint32_t opIgnoredCall(const uint16_t*) { return 0; }

}  // namespace wy700

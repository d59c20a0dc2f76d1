// OpenDisplay / CloseDisplay and the ZoomTable and WorkBuffer blocks.
#include "shell/display.h"

#include "platform/platform.h"
#include "raster/raster_mode.h"
#include "shell/dispatch.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

constexpr uint16_t IMPOSSIBLE_REQUEST = 0xFF00;
constexpr uint8_t NOT_ENOUGH_MEMORY = 8;

// The board's 1280 x 400 bitmap mode: three 16-bit writes, in this order.
struct PortWrite {
  uint16_t port;
  uint16_t value;
};
constexpr PortWrite BitmapModeSetup[3] = {{0x3DF, 0x00A8}, {0x3DE, 0x0000}, {0x3DD, 0x0000}};

constexpr uint16_t TEXT_FILL_WORDS = 0x7FFF;
constexpr uint16_t BLANK_TEXT_CELL = 0x0720;  // space, attribute 7

// Allocates n paragraphs at the top of the largest free area: a filler
// takes all of it but n + 2 paragraphs, the block goes into the rest, and
// the filler is released so the free memory below stays in one piece.
platform::DosAllocation AllocHigh(uint16_t n) {
  platform::DosAllocation probe = platform::dosAllocate(IMPOSSIBLE_REQUEST);
  uint16_t largest = probe.largest;
  if (probe.ok) {  // cannot happen under real-mode DOS; be safe anyway
    platform::dosFree(probe.segment);
    largest = IMPOSSIBLE_REQUEST;
  }
  const platform::DosAllocation filler =
      platform::dosAllocate(static_cast<uint16_t>(largest - 2 - n));
  if (!filler.ok) return filler;
  const platform::DosAllocation block = platform::dosAllocate(n);
  platform::dosFree(filler.segment);
  return block;
}

// Entry i = i. A table of more than 32,768 entries spans more than one
// segment: each 64 KB piece is one block store from its own segment. The
// entries (maxZoom x 1280, or 32,768) and so the pieces are multiples of 4.
constexpr uint16_t ENTRIES_PER_SEGMENT = 0x8000;
constexpr uint16_t PARAGRAPHS_PER_SEGMENT = 0x1000;

void fillIdentity(uint16_t tableSegment, uint16_t entries) {
  uint16_t first = 0;
  while (entries != 0) {
    const uint16_t piece = entries < ENTRIES_PER_SEGMENT ? entries : ENTRIES_PER_SEGMENT;
    platform::farFillCounting16(tableSegment, 0, piece, first);
    tableSegment = static_cast<uint16_t>(tableSegment + PARAGRAPHS_PER_SEGMENT);
    first = static_cast<uint16_t>(first + piece);
    entries = static_cast<uint16_t>(entries - piece);
  }
}

void writeStatus(FarArg status, uint8_t value) {
  platform::farWrite8(status.segment, status.offset, value);
}

void AllocWorkBuffer(FarArg bufferSegment, FarArg status) {
  if (state.workBuffer.segment == 0) {
    const platform::DosAllocation block = AllocHigh(WORK_BUFFER_PARAGRAPHS);
    if (!block.ok) {
      writeStatus(status, static_cast<uint8_t>(block.error));
      return;
    }
    state.workBuffer = {0, block.segment};
    state.workBufferUpper = {WORK_BUFFER_UPPER_OFFSET, block.segment};
  }
  platform::farWrite16(bufferSegment.segment, bufferSegment.offset, state.workBuffer.segment);
  writeStatus(status, 0);
}

void FreeWorkBuffer() {
  if (state.workBuffer.segment == 0) return;
  platform::dosFree(state.workBuffer.segment);
  state.workBuffer.segment = 0;
  state.workBufferUpper.segment = 0;
}

void clearFrameBuffer() {
  platform::selectFrameBuffer();
  platform::fbFill(0, FRAME_BUFFER_BYTES, 0);
}

void OpenHardware(FarArg bufferSegment, FarArg status) {
  platform::biosReadVideoState(state.savedBiosMode, state.savedBiosPage);
  for (const PortWrite& w : BitmapModeSetup) platform::portOut16(w.port, w.value);
  clearFrameBuffer();
  AllocWorkBuffer(bufferSegment, status);
}

void CloseHardware() {
  clearFrameBuffer();
  platform::farFill16(TEXT_BUFFER_SEGMENT, 0, TEXT_FILL_WORDS, BLANK_TEXT_CELL);
  platform::biosSetMode(state.savedBiosMode);
  platform::biosSelectPage(state.savedBiosPage);
  platform::biosSetCursor(state.savedBiosPage, 0, 0);
  FreeWorkBuffer();
}

void FreeZoomTable() {
  if (state.zoomTableSeg != 0) {
    platform::dosFree(state.zoomTableSeg);
    state.zoomTableSeg = 0;
    state.zoomTableParagraphs = 0;
  }
  state.tableZoom = NO_TABLE_ZOOM;
  FreeWorkBuffer();
}

// Arguments: bufferSegment (far), maxZoom, status (far).
void AllocZoomTable(const uint16_t* args) {
  const FarArg bufferSegment = argFar(args, 0);
  const uint16_t maxZoom = args[2];
  const FarArg status = argFar(args, 3);

  if (state.zoomTableSeg == 0) {
    state.tableZoom = NO_TABLE_ZOOM;
    if (maxZoom != 1) {
      const uint16_t entries = zoomTableEntries(maxZoom);
      const uint16_t paragraphs = static_cast<uint16_t>((entries >> 3) + 1);
      const platform::DosAllocation block = AllocHigh(paragraphs);
      if (!block.ok) {
        writeStatus(status, NOT_ENOUGH_MEMORY);
        return;
      }
      state.zoomTableSeg = block.segment;
      state.zoomTableParagraphs = paragraphs;
      fillIdentity(block.segment, entries);
    }
  }
  AllocWorkBuffer(bufferSegment, status);
  setRasterMode(RasterMode::Or);
}

}  // namespace

uint16_t zoomTableEntries(uint16_t maxZoom) {
  const uint32_t product = static_cast<uint32_t>(maxZoom) * DEVICE_WIDTH;
  if (product == 0 || product > 0xFFFF) return ZOOM_TABLE_OVERSIZE_ENTRIES;
  return static_cast<uint16_t>(product);
}

uint32_t opAllocZoomTable(const uint16_t* args) {
  AllocZoomTable(args);
  return 0;
}

uint32_t opOpenDisplay(const uint16_t* args) {
  AllocZoomTable(args);
  const FarArg bufferSegment = argFar(args, 0);
  const FarArg status = argFar(args, 3);
  if (state.displayOpen == 0xFF) {
    writeStatus(status, 0);
  } else {
    state.displayOpen = 0xFF;
    OpenHardware(bufferSegment, status);
  }
  state.zoom = 1;
  setRasterMode(RasterMode::Or);
  return 0;
}

uint32_t opCloseDisplay(const uint16_t*) {
  if (state.displayOpen != 0) {
    state.displayOpen = 0;
    CloseHardware();
  }
  FreeZoomTable();
  return 0;
}

uint32_t opFreeZoomTable(const uint16_t*) {
  FreeZoomTable();
  return 0;
}

}  // namespace wy700

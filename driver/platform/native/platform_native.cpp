/*
 * Forwards the driver's DOS, BIOS, port and interrupt requests to one simulated PC, held in
 * file-wide pointers. bindNative must run before any of these services, since they use the machine
 * pointer unchecked. The image figures are build-time constants and need no binding.
 */
#include "platform/native/platform_native.h"

#include "pc/pc.h"
#include "platform/native/native_binding.h"
#include "shell/banner.h"
#include "shell/image_symbols.h"
#include "shell/driver_state.h"

#if __has_include("image_layout.h")
#include "image_layout.h"  // generated from the linked DOS image
#else
#define WY700_IMAGE_DATA_START 0x3180
#define WY700_IMAGE_DATA_LAST_BYTE 0x1330
#define WY700_IMAGE_LOAD_PARAGRAPHS 0x44C
#endif

extern "C" {
// The closing $ is what ends the text for dosPrint, which looks for no terminating zero.
const char Banner[] = WY700_BANNER_TEXT "\r\n$";
}

namespace wy700::platform {

uint8_t* nativeMemory = nullptr;

namespace {
pc::Pc* machine = nullptr;
NativeLayout layout{};
}  // namespace

// The memory base is taken once here, so the machine and its memory buffer must stay in place
// until unbindNative.
void bindNative(pc::Pc& m, NativeLayout l) {
  machine = &m;
  layout = l;
  nativeMemory = m.memory.data();
  state = DriverState{};
}

void unbindNative() {
  machine = nullptr;
  nativeMemory = nullptr;
}

uint16_t imageLoadParagraphs() { return WY700_IMAGE_LOAD_PARAGRAPHS; }

DosAllocation dosAllocate(uint16_t paragraphs) {
  const pc::DosOutcome o = machine->dos.allocate(paragraphs);
  if (o.ok) return {true, o.ax, 0, 0};
  // As in the DOS call, AX now holds an error code instead of a segment, so it goes in another
  // field.
  return {false, 0, o.ax, o.bx};
}

void dosFree(uint16_t segment) { machine->dos.release(segment); }
void dosResize(uint16_t segment, uint16_t paragraphs) { machine->dos.resize(segment, paragraphs); }

void dosPrint(const char* text) {
  for (; *text != '$'; ++text) machine->console.push_back(*text);
}

void biosReadVideoState(uint8_t& mode, uint8_t& page) {
  // Filled by readState but not passed on.
  uint8_t columns = 0;
  machine->bios.readState(mode, columns, page);
}
void biosSetMode(uint8_t mode) { machine->bios.setMode(mode); }
void biosSelectPage(uint8_t page) { machine->bios.selectPage(page); }
void biosSetCursor(uint8_t page, uint8_t row, uint8_t column) {
  machine->bios.setCursor(page, row, column);
}

void portOut16(uint16_t port, uint16_t value) { machine->portOut(port, value, 2); }
void interruptsOff() { machine->setInterrupts(false); }
void interruptsOn() { machine->setInterrupts(true); }

uint16_t codeSegment() { return layout.codeSegment; }
uint16_t dataAreaStart() { return WY700_IMAGE_DATA_START; }
uint16_t dataAreaLastByte() { return WY700_IMAGE_DATA_LAST_BYTE; }

}  // namespace wy700::platform

// CopyRows: whole screen rows into the WorkBuffer for the host to read,
// with a descriptor telling it where they are and how long a row is.
#include "cursor/screen_buffers.h"

#include "platform/platform.h"
#include "raster/frame_buffer.h"
#include "raster/pixel.h"
#include "core/slot_args.h"
#include "core/driver_state.h"

namespace wy700 {

namespace {

constexpr uint16_t ROW_WORDS = ROW_BYTES / 2;

void clearRows(uint16_t workBuffer, int32_t first, int32_t end) {
  if (end <= first) return;
  platform::farFill16(workBuffer, static_cast<uint16_t>(first * ROW_BYTES),
                      static_cast<uint16_t>((end - first) * ROW_WORDS), 0);
}

}  // namespace

void CopyRows(int16_t firstRow, int16_t rowCount, uint16_t descriptorSegment, uint16_t descriptorOffset) {
  const FarPointer wb = state.workBuffer;
  platform::farWrite16(descriptorSegment, descriptorOffset, wb.offset);
  platform::farWrite16(descriptorSegment, static_cast<uint16_t>(descriptorOffset + 2), wb.segment);
  platform::farWrite16(descriptorSegment, static_cast<uint16_t>(descriptorOffset + 4), ROW_BYTES);
  if (wb.segment == 0 || rowCount <= 0) return;
  const int32_t count = rowCount < WORK_BUFFER_ROWS ? rowCount : WORK_BUFFER_ROWS;
  // Copy i holds screen row firstRow + i; those on the screen are i in
  // [onFrom, onTo), the rest are zero.
  int32_t onFrom = -static_cast<int32_t>(firstRow);
  int32_t onTo = MAX_Y + 1 - static_cast<int32_t>(firstRow);
  if (onFrom < 0) onFrom = 0;
  if (onTo > count) onTo = count;
  if (onTo <= onFrom) {
    clearRows(wb.segment, 0, count);
    return;
  }
  clearRows(wb.segment, 0, onFrom);
  // Whole rows lie end to end in both places: one run.
  SelectFrameBuffer();
  const uint16_t run = static_cast<uint16_t>((onTo - onFrom) * ROW_BYTES);
  platform::fbCopyRectToFar(RowTable.offset[firstRow + onFrom], run, run, 1, wb.segment,
                            static_cast<uint16_t>(onFrom * ROW_BYTES));
  clearRows(wb.segment, onTo, count);
}

uint32_t opCopyRows(const uint16_t* args) {
  const FarArg descriptor = argFar(args, 2);
  CopyRows(argInt(args, 0), argInt(args, 1), descriptor.segment, descriptor.offset);
  return 0;
}

}  // namespace wy700

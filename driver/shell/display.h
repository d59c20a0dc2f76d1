// The two DOS blocks the driver owns and opening / closing the display.
#pragma once

#include <stdint.h>

namespace wy700 {

constexpr uint16_t WORK_BUFFER_PARAGRAPHS = 0x400;  // 16 KB
constexpr uint16_t WORK_BUFFER_UPPER_OFFSET = 0x2000;
constexpr uint16_t ZOOM_TABLE_OVERSIZE_ENTRIES = 0x8000;

// Entries of a ZoomTable made for largest divisor maxZoom.
uint16_t zoomTableEntries(uint16_t maxZoom);

}  // namespace wy700

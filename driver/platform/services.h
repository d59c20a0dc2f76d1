// The DOS and BIOS services of the platform seam: the same out-of-line
// functions in both builds (int 21h / int 10h in the image, the simulated
// PC natively).
#pragma once

#include <stdint.h>

#include "platform/platform_types.h"

namespace wy700::platform {

DosAllocation dosAllocate(uint16_t paragraphs);
void dosFree(uint16_t segment);
void dosResize(uint16_t segment, uint16_t paragraphs);
void dosPrint(const char* dollarTerminated);
void biosReadVideoState(uint8_t& mode, uint8_t& page);
void biosSetMode(uint8_t mode);
void biosSelectPage(uint8_t page);
void biosSetCursor(uint8_t page, uint8_t row, uint8_t column);

}  // namespace wy700::platform

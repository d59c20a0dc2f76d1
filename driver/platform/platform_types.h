// Types shared by both implementations of the platform seam.
#pragma once

#include <stdint.h>

namespace wy700::platform {

struct DosAllocation {
  bool ok;
  uint16_t segment;  // valid when ok
  uint16_t error;    // DOS error code when !ok
  uint16_t largest;  // largest free block (paragraphs) when !ok
};

}  // namespace wy700::platform

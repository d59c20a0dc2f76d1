// Operations whose subsystem is not built yet. Each is a weak definition
// that changes nothing (its stub still removes the arguments), so hosts can
// call every slot; the real operation, once built, replaces it at link time.
#include "shell/dispatch.h"

namespace wy700 {

#define WY700_UNBUILT(handler) \
  __attribute__((weak)) uint32_t handler(const uint16_t*) { return 0; }


#undef WY700_UNBUILT

}  // namespace wy700

// Plays a call list on a simulated host (native or image) and logs what
// the DOS host program would log, so that a DOSBox session can be compared
// with the other hosts record by record.
#pragma once

#include "host/dosbox/call_list.h"
#include "host/host.h"

namespace wy700::dosbox {

// `host` must be fresh. Exceptions of the host (a fault in the driver)
// pass through.
JobLog playJob(const Job& job, host::Host& host);

}  // namespace wy700::dosbox

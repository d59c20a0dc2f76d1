#!/usr/bin/env bash
# The deepest use of the DOS image's own stack over the whole test suite and
# a hostile run of both builds (wy700_fuzz, FUZZ_CALLS calls, 200,000 by
# default). The stack is sized from this figure (DRIVER_STACK_BYTES in
# driver/platform/realmode/image_entry.S): the deepest use plus a quarter
# for paths the runs may not reach, plus 768 bytes for the machine's
# interrupt handlers (README, "How the driver stack is sized"), rounded up
# to 16 bytes. Re-run it after changing operations.
#   tools/measure-driver-stack.sh [BUILD]
set -euo pipefail
build=${1:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export WY700_DRIVER_STACK_LOG=$log
(cd "$build" && ctest -j "${JOBS:-4}" >/dev/null) || echo "note: the suite had failures" >&2
cmake --build "$build" --target wy700_fuzz >/dev/null
"$build/tests/wy700_fuzz" --calls "${FUZZ_CALLS:-200000}" --jobs "${JOBS:-4}" --quiet >/dev/null ||
  echo "note: the fuzzer reported failures" >&2
deepest=$(sort -n "$log" | tail -1)
size=$(grep -m1 '#define DRIVER_STACK_BYTES' "$(dirname "$0")/../driver/platform/realmode/image_entry.S" | awk '{print $3}')
echo "deepest driver stack use: $deepest bytes in $(wc -l <"$log") image hosts; stack: $((size)) bytes ($size)"
echo "budget: deepest + a quarter + 768 for interrupts, rounded up to 16: $(( (deepest * 5 / 4 + 768 + 15) / 16 * 16 )) bytes"

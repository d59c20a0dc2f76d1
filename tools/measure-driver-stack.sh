#!/usr/bin/env bash
# The deepest use of the DOS image's own stack over the whole test suite and
# a hostile run of both builds (wy700_fuzz, FUZZ_CALLS calls, 200,000 by
# default). The stack is sized from
# this figure (DRIVER_STACK_BYTES in driver/platform/realmode/image_entry.S,
# four times the deepest use, rounded up to 16 bytes): re-run it after
# adding operations.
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
echo "four times the deepest, rounded up to 16: $(( (deepest * 4 + 15) / 16 * 16 )) bytes"

#!/usr/bin/env bash
# Renders every example script (examples/*.w7) to NAME.png in OUTDIR with
# the wy700 tool. `make examples` writes into examples/ (the expected
# pictures the tests compare against); `make demo` into out/examples/.
#   tools/render-examples.sh WY700 OUTDIR [extra wy700 run options, e.g. --image PATH]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 WY700 OUTDIR [wy700 run options...]" >&2
  exit 2
fi
tool=$1
outdir=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$outdir"
rendered=0
failed=0
for script in "$root"/examples/*.w7; do
  name=$(basename "$script" .w7)
  status=0
  "$tool" run "$script" -o "$outdir/$name.png" "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    rendered=$((rendered + 1))
    echo "  $outdir/$name.png"
  else
    failed=$((failed + 1))
    echo "  $name: wy700 run exited with $status" >&2
  fi
done
echo "rendered $rendered example(s) into $outdir/"
[ "$failed" -eq 0 ]

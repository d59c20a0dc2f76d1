#!/usr/bin/env bash
# wy700 run --dosbox from outside: the same PNG and raw dump as the native
# run, the same failure messages, and clear errors (no outputs) when DOSBox
# cannot be used.
#   tests/cli/wy700_dosbox_test.sh PATH/TO/wy700 EXAMPLES_DIR
set -uo pipefail
tool=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"

"$tool" run "$examples/fonts.w7" -o native.png --raw native.bin || fail "native run of fonts.w7"
"$tool" run "$examples/fonts.w7" --dosbox -o dosbox.png --raw dosbox.bin 2>err.txt || fail "DOSBox run of fonts.w7: $(cat err.txt)"
cmp -s native.png dosbox.png || fail "fonts.w7: the DOSBox PNG differs from the native one"
cmp -s native.bin dosbox.bin || fail "fonts.w7: the DOSBox frame buffer differs from the native one"

# Failed expectations: status 1 and the very messages of the native run.
cat >failing.w7 <<'S'
OpenDisplay 1
DrawLine 0 0 9 0
expect pixels 0 0 9 0 9
Entry 0xA55B
expect console "no banner"
S
"$tool" run failing.w7 >/dev/null 2>native.txt
"$tool" run failing.w7 --dosbox >/dev/null 2>dosbox.txt
status=$?
[ "$status" -eq 1 ] || fail "a failed expectation under DOSBox exits $status, not 1: $(cat dosbox.txt)"
cmp -s native.txt dosbox.txt || fail "messages differ: native '$(cat native.txt)', DOSBox '$(cat dosbox.txt)'"

# No DOSBox: status 2, the reason, and no output files.
mkdir -p out
WY700_DOSBOX=/nonexistent/dosbox "$tool" run failing.w7 --dosbox -o out/x.png --raw out/x.bin >/dev/null 2>err.txt
status=$?
[ "$status" -eq 2 ] || fail "a missing DOSBox exits $status, not 2"
grep -q "cannot start DOSBox" err.txt || fail "no reason given for a missing DOSBox: $(cat err.txt)"
[ -z "$(ls -A out)" ] || fail "outputs written without DOSBox: $(ls -A out)"
"$tool" run failing.w7 --dosbox --image nowhere.drv >/dev/null 2>err.txt
[ $? -eq 2 ] && grep -q "no DOS image at nowhere.drv" err.txt || fail "a missing image: $(cat err.txt)"

finish "wy700 --dosbox"

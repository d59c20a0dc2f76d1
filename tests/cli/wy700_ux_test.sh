#!/usr/bin/env bash
# The wy700 command as a user meets it: help and --version, make install,
# and the options for looking at pictures and composing scripts.
#   tests/cli/wy700_ux_test.sh PATH/TO/wy700 BUILD_DIR SOURCE_DIR
set -uo pipefail
tool=$1
build=$2
source_dir=$3
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"

# expect_status STATUS COMMAND...: runs COMMAND, keeps its output in out.txt.
expect_status() {
  local want=$1
  shift
  "$@" >out.txt 2>&1
  local got=$?
  [ "$got" -eq "$want" ] || fail "exit $got, not $want: $* -- $(head -c 2000 out.txt)"
}

expect_output() {
  grep -qF -- "$1" out.txt || fail "output lacks '$1': $(head -c 2000 out.txt)"
}

# ---- help and --version ----
expect_status 0 "$tool" --version
expect_output "wy700 "
expect_output "driver: WY-700 1280 x 400 monochrome display driver V4.02"
expect_status 0 "$tool" help
expect_output "  DrawTrace        Draws a wide line"
expect_output "  SetXorMode       "
expect_status 0 "$tool" help DrawArc
expect_output "DrawArc xc yc xs ys xe ye r width    (slot 17)"
expect_output "Example"
expect_status 2 "$tool" help DrawTrac
expect_output "wy700: help: no operation 'DrawTrac'; did you mean DrawTrace?"
expect_status 2 "$tool" help --markdown DrawArc
expect_status 0 "$tool" help --markdown
cmp -s out.txt "$source_dir/docs/operations.md" || fail "help --markdown differs from docs/operations.md (make docs)"

# ---- --warn: a line on standard error, the status and the outputs unchanged ----
cat >nowindow.w7 <<'W7'
OpenDisplay 1
DrawLine 0 0 100 100
expect pixels 0 0 1279 399 1
W7
expect_status 0 "$tool" run nowindow.w7 --warn -o warned.png
expect_output "nowindow.w7:2: warning: DrawLine: the clip window is still the one point (0, 0)"
"$tool" run nowindow.w7 -o plain.png >out.txt 2>&1
[ ! -s out.txt ] || fail "a run without --warn printed: $(cat out.txt)"
cmp -s warned.png plain.png || fail "--warn changed the picture"

# ---- progress on a terminal only (the delay shortened from 2 s) ----
{ echo "OpenDisplay 1"; echo "SetClipWindow 0 0 1279 399"; for i in $(seq 1 300); do echo "DrawLine 0 0 $i 399"; done; } >long.w7
WY700_PROGRESS_AFTER_MS=0 script -qec "$tool run long.w7 --image $build/WY700.DRV" /dev/null >out.txt 2>&1 ||
  fail "run --image under a terminal failed: $(cat out.txt)"
expect_output "wy700: long.w7: statement "
expect_output " of 302 ("
WY700_PROGRESS_AFTER_MS=0 script -qec "$tool run long.w7 --dosbox" /dev/null >out.txt 2>&1 ||
  fail "run --dosbox under a terminal failed: $(cat out.txt)"
expect_output "wy700: long.w7 under DOSBox: 0 s of at most 120 s"
WY700_PROGRESS_AFTER_MS=0 "$tool" run long.w7 --image "$build/WY700.DRV" >out.txt 2>&1
[ ! -s out.txt ] || fail "progress shown on a standard error that is no terminal: $(head -c 300 out.txt)"

# ---- make install: the installed command runs the examples as written ----
prefix=$work/prefix
if cmake --install "$build" --prefix "$prefix" >install.txt 2>&1; then
  for f in bin/wy700 share/wy700/WY700.DRV share/wy700/W7HOST.COM share/doc/wy700/operations.md \
           share/doc/wy700/examples/hello.w7 share/doc/wy700/examples/hello.png; do
    [ -f "$prefix/$f" ] || fail "make install did not install $f"
  done
  expect_status 0 "$prefix/bin/wy700" --version
  expect_output "DOS image: $prefix/share/wy700/WY700.DRV"
  (cd "$prefix/share/doc/wy700" && "$prefix/bin/wy700" run examples/hello.w7 -o "$work/hello.png") >out.txt 2>&1 ||
    fail "the installed wy700 does not run examples/hello.w7: $(cat out.txt)"
  expect_status 0 "$prefix/bin/wy700" run "$prefix/share/doc/wy700/examples/lines.w7" --image "$prefix/share/wy700/WY700.DRV"
  # An explicit WY700_IMAGE still wins over the installed image.
  WY700_IMAGE=/elsewhere/WY700.DRV "$prefix/bin/wy700" --version >out.txt 2>&1
  expect_output "DOS image: /elsewhere/WY700.DRV"
else
  fail "cmake --install failed: $(cat install.txt)"
fi

finish wy700_ux

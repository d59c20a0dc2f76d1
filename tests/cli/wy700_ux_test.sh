#!/usr/bin/env bash
# The wy700 command as a user meets it: help and --version, make install,
# and the options for looking at pictures and composing scripts.
#   tests/cli/wy700_ux_test.sh PATH/TO/wy700 BUILD_DIR SOURCE_DIR [MEASURE_MEMORY]
set -uo pipefail
tool=$1
build=$2
source_dir=$3
measure_memory=${4:-1}  # 0 under the sanitizers, whose shadow memory is no measure
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"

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
expect_status 0 "$tool" help 48
expect_output "SetXorMode    (slots 46 and 48)"
expect_status 2 "$tool" help 52
expect_status 2 "$tool" help DrawTrac
expect_output "wy700: help: no operation 'DrawTrac'; did you mean DrawTrace?"
expect_status 2 "$tool" help save
expect_output "wy700: help: save is a statement of the script language, not an operation: see docs/wy700-tool.md"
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
WY700_PROGRESS_AFTER_MS=0 script -qec "$tool run long.w7 --image $build/WY700.DRV --warn" /dev/null >out.txt 2>&1
! grep -q "statement " out.txt || fail "progress shown beside the lines of --warn: $(head -c 300 out.txt)"
WY700_PROGRESS_AFTER_MS=0 "$tool" run long.w7 --image "$build/WY700.DRV" >out.txt 2>&1
[ ! -s out.txt ] || fail "progress shown on a standard error that is no terminal: $(head -c 300 out.txt)"

# ---- pictures: --scale, PBM, --diff ----
# png_size FILE: the width and height in a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
cat >box.w7 <<'W7'
OpenDisplay 1
SetClipWindow 0 0 1279 399
FillRect 10 10 19 19
W7
expect_status 0 "$tool" run box.w7 -o box.png
expect_status 0 "$tool" run box.w7 -o big.png --scale 3
[ "$(png_size big.png)" = "3840 1200" ] || fail "--scale 3 wrote a picture of $(png_size big.png)"
expect_status 2 "$tool" run box.w7 -o big.png --scale 9
expect_output "--scale"
expect_status 0 "$tool" run box.w7 -o box.pbm
[ "$(head -c 12 box.pbm | od -An -c | tr -s ' ')" = " P 4 \n 1 2 8 0 4 0 0 \n" ] || fail "box.pbm header: $(head -c 12 box.pbm | od -c)"
[ "$(stat -c %s box.pbm)" -eq 64012 ] || fail "box.pbm is $(stat -c %s box.pbm) bytes, not 64012"
cat >compare.w7 <<'W7'
OpenDisplay 1
SetClipWindow 0 0 1279 399
FillRect 10 10 20 19
expect image box.png
W7
expect_status 1 "$tool" run compare.w7 --diff diff.png
expect_output "compare.w7:4: expected the screen to equal box.png, got 10 differing pixels, the first at (20,10); the difference is in diff.png"
[ "$(png_size diff.png)" = "1280 400" ] || fail "diff.png is $(png_size diff.png)"
rm -f diff.png
expect_status 0 "$tool" run box.w7 --diff diff.png
[ ! -e diff.png ] || fail "--diff wrote a picture although nothing failed"

# ---- save and include ----
mkdir -p parts shots
cat >parts/frame.w7 <<'W7'
SetClipWindow 0 0 1279 399
FillRect 10 10 19 19
save ../shots/one.png
W7
cat >story.w7 <<'W7'
OpenDisplay 1
include parts/frame.w7
InvertRect 0 0 1279 399
save shots/two.pbm
expect pixel 0 0 0
W7
expect_status 1 "$tool" run story.w7 --scale 2
expect_output "story.w7:5: expected pixel (0,0) to be 0, got 1"
[ "$(png_size shots/one.png)" = "2560 800" ] || fail "save in an included script: shots/one.png is $(png_size shots/one.png)"
[ "$(head -c 2 shots/two.pbm)" = "P4" ] || fail "save shots/two.pbm is no PBM"
"$tool" run box.w7 -o want.png --scale 2 >/dev/null 2>&1
cmp -s want.png shots/one.png || fail "the saved moment differs from -o of the same screen"
rm -f shots/*
printf 'OpenDisplay 1\nsave shots/lost.png\nCall 28 0 0 0\n' >broken.w7
expect_status 2 "$tool" run broken.w7
[ ! -e shots/lost.png ] || fail "a save was written by a run that ended with status 2"
printf 'OpenDisplay 1\nsave same.png\nsave same.png\n' >twice.w7
expect_status 2 "$tool" run twice.w7
expect_output "save on twice.w7:3"
printf 'GetZoom\n' >part.w7
printf 'include part.w7\nsave part.w7\n' >overwrite.w7
expect_status 2 "$tool" run overwrite.w7
expect_output "wy700: save on overwrite.w7:2 names the included script 'part.w7', which the run reads"
expect_status 2 "$tool" run box.w7 --diff box.w7
expect_output "wy700: --diff names the script box.w7, which the run reads"
# The pictures a run holds until it ends are bounded: 17 saves of 4 MB stop it at the 17th.
{ echo "OpenDisplay 1"; for i in $(seq 1 17); do echo "save many/p$i.pbm"; done; } >many.w7
mkdir -p many
expect_status 2 "$tool" run many.w7 --scale 8
expect_output "many.w7:18: the pictures saved by this run add up to more than 64 MB"
[ -z "$(ls -A many)" ] || fail "a run stopped by its saves wrote $(ls many | head -3)"
# An include of an include, each twice, 16 deep: 65,536 copies of the last
# script are bounded like one script of 256 MB, in time and in memory.
mkdir -p bomb
for i in $(seq 0 15); do printf 'include f%d.w7\ninclude f%d.w7\n' $((i + 1)) $((i + 1)) >bomb/f$i.w7; done
{ for i in $(seq 1 100); do echo "# a comment line of eighty characters or so, to make the included script larger"; done; echo GetZoom; } >bomb/f16.w7
/usr/bin/time -f "%M" -o bomb/kb "$tool" run bomb/f0.w7 >out.txt 2>&1
expect_output ": the included scripts add up to more than 256 MB (included from bomb/f14.w7:"
[ "$measure_memory" = 0 ] || [ "$(tail -1 bomb/kb)" -lt 65536 ] || fail "the include bomb took $(tail -1 bomb/kb) KB"
printf 'OpenDisplay 1\nsave -\n' >tostdout.w7
"$tool" run tostdout.w7 >stdout.png 2>out.txt || fail "save - failed: $(cat out.txt)"
[ "$(png_size stdout.png)" = "1280 400" ] || fail "save - wrote no PNG to standard output"
expect_status 2 "$tool" run tostdout.w7 -o -
printf 'include loop.w7\n' >loop.w7
expect_status 2 "$tool" run loop.w7
expect_output "loop.w7:1: include cycle: loop.w7 -> loop.w7"
expect_status 1 "$tool" run story.w7 --dosbox
[ -e shots/one.png ] || fail "save under --dosbox wrote nothing"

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

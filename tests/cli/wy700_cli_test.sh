#!/usr/bin/env bash
# The wy700 command from outside: exit statuses 0, 1 and 2, messages with
# SCRIPT:LINE, and no output file left behind when the run fails.
#   tests/cli/wy700_cli_test.sh PATH/TO/wy700 [PATH/TO/WY700.DRV]
set -uo pipefail
tool=$1
image=${2:-}
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"

no_outputs() {
  local leftover
  leftover=$(ls -A out 2>/dev/null)
  [ -z "$leftover" ] || fail "files left behind after an error: $leftover"
}

mkdir -p out
cat >good.w7 <<'EOF'
OpenDisplay 1
expect status 0
fill 0 160 0xFF
expect pixels 0 0 1279 0 1280
EOF
cat >failing.w7 <<'EOF'
fill 0 1 0x80
expect pixel 0 0 0
expect fb 0 0x80
EOF
cat >broken.w7 <<'EOF'
fill 0 160 0xFF
DrawLine 0 0 1
EOF

# 0: the script ran and every expectation held; both outputs are whole.
expect_status 0 "$tool" run good.w7 -o out/good.png --raw out/good.bin
[ -f out/good.png ] && [ "$(head -c 8 out/good.png | od -v -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "good.png is not a PNG"
[ "$(stat -c %s out/good.bin 2>/dev/null)" = 64000 ] || fail "good.bin is not 64000 bytes"
[ "$(head -c 160 out/good.bin | od -v -An -tx1 | tr -d ' \n' | tr -d 'f')" = "" ] || fail "row 0 of good.bin is not set"
rm -f out/*

# --trace prints one line per call.
expect_status 0 "$tool" run good.w7 --trace
expect_output "good.w7: (start) Entry 0xA55A -> 0x0"
expect_output "good.w7:1: OpenDisplay 1 -> 0  bufferSegment=0x"

# 1: an expectation failed; the screen is still written.
expect_status 1 "$tool" run failing.w7 -o out/failing.png
expect_output "failing.w7:2: expected pixel (0,0) to be 0, got 1"
[ -f out/failing.png ] || fail "no picture after a failed expectation"
rm -f out/*

# 2: a fault in the script; nothing runs, nothing is written.
expect_status 2 "$tool" run broken.w7 -o out/broken.png --raw out/broken.bin
expect_output "broken.w7:2: y2 is missing; write: DrawLine x1 y1 x2 y2"
no_outputs

# 2: an unreadable script, a missing image, an unwritable output.
expect_status 2 "$tool" run missing.w7 -o out/missing.png
expect_output "missing.w7: cannot read the script"
no_outputs
expect_status 2 "$tool" run good.w7 --image no-such.drv -o out/image.png
expect_output "no-such.drv"
no_outputs
expect_status 2 "$tool" run good.w7 --raw out/good.bin -o no-such-dir/good.png
expect_output "cannot write no-such-dir/good.png"
no_outputs
expect_status 2 "$tool" info --image no-such.drv
echo "not a DOS image" >junk.drv
expect_status 2 "$tool" run good.w7 --image junk.drv -o out/junk.png
expect_output "wy700: cannot load the DOS image junk.drv"
no_outputs

# 2: an image that would fault on a real 386. GetColor's entry stub is
# replaced by mov ebx, 0x10000 / mov al, [ebx]: an offset past the
# real-mode segment limit.
if [ -n "$image" ]; then
  word() { od -An -tu2 -j"$1" -N2 "$image" | tr -d ' '; }
  module=$(($(word 8) * 16))
  stub=$((module + $(word $((module + 0x73 + 2 * 7)))))
  cp "$image" faulty.drv
  printf '\x66\xbb\x00\x00\x01\x00\x67\x8a\x03' | dd of=faulty.drv bs=1 seek="$stub" conv=notrunc status=none
  printf 'GetColor\n' >faulty.w7
  expect_status 2 "$tool" run faulty.w7 --image faulty.drv -o out/faulty.png
  expect_output "faulty.w7:1: image host: GetColor (slot 7): the instruction at "
  expect_output "(mov al, byte ptr [ebx]) reads 1 byte at DS:00010000, past the real-mode segment limit FFFF"
  no_outputs
  expect_status 0 "$tool" run good.w7 --image "$image"
fi

# 2: the command line itself is wrong.
expect_status 2 "$tool"
expect_status 2 "$tool" run
expect_status 2 "$tool" run good.w7 --no-such-option
expect_status 2 "$tool" frobnicate

# --help everywhere.
expect_status 0 "$tool" --help
expect_output "run"
expect_status 0 "$tool" run --help
expect_output "--trace"
expect_status 0 "$tool" info --help
expect_output "--image"

# Abuse: 25 bad lines list 20 and count the rest; a token is quoted with
# at most 60 characters and its unprintable bytes escaped.
for i in $(seq 1 25); do echo "Frobnicate 1 2"; done >many.w7
expect_status 2 "$tool" run many.w7
[ "$(grep -c 'unknown operation' out.txt)" -eq 20 ] || fail "not 20 listed errors: $(cat out.txt)"
expect_output "many.w7: and 5 more"
{ printf 'Frob\001nicate\n'; printf 'DrawLine 0 0 %s 1\n' "$(printf 'y%.0s' $(seq 1 500))"; } >ugly.w7
expect_status 2 "$tool" run ugly.w7
expect_output "unknown operation 'Frob\x01nicate'"
expect_output "x2 of DrawLine: '$(printf 'y%.0s' $(seq 1 60))...' is not a number"
# The outputs may not name one file, nor the script.
cp good.w7 keep.w7
expect_status 2 "$tool" run good.w7 -o out/same --raw out/./same
expect_output "--raw and -o name the same file"
no_outputs
expect_status 2 "$tool" run good.w7 -o good.w7
expect_output "-o names the script good.w7, which the run reads"
expect_status 2 "$tool" run good.w7 --raw ./good.w7
cmp -s good.w7 keep.w7 || fail "the script was overwritten"

# place puts bytes outside the host's data block, which DOSBox never sees.
printf 'place 0x40:0x10 x"0141"\nCall 37 0x40 0x10 8 20\n' >placed.w7
expect_status 0 "$tool" run placed.w7
expect_status 2 "$tool" run placed.w7 --dosbox
expect_output "placed.w7:1: place cannot be run under DOSBox"

# info: the handshake, the banner, the description and the slots.
expect_status 0 "$tool" info
expect_output "driverCode 13, tableOffset 0x0073"
expect_output " paragraphs ("
expect_output "WY-700 1280 x 400 monochrome display driver V4.02"
expect_output "WYse WY-700 Graphics Card 1280x400 B&W"
expect_output "51  CopyRows"
expect_output "bufferSegment:out16 maxZoom:word status:out8"

# What a script costs on the real driver, and how the image divides.
expect_status 2 "$tool" run good.w7 --counts
expect_output "--counts needs --image"
if [ -n "$image" ]; then
  expect_status 0 "$tool" run good.w7 --image "$image" --counts
  expect_output "good.w7:1: OpenDisplay 1  instructions="
  expect_output " calls"
  expect_output "driver stack: deepest use "
  expect_status 0 "$tool" info --image "$image"
  expect_output "bytes: code "
  expect_output ", stack "

  # Where a call's instructions go, by function from the image's symbols:
  # a line's are in the line walk, an origin has no division.
  cat >profiled.w7 <<'EOF'
OpenDisplay 1
SetClipWindow 0 0 1279 399
SetOrigin 0 0
DrawLine 0 0 1279 399
EOF
  expect_status 0 "$tool" run profiled.w7 --image "$image" --profile --counts
  grep -qE "profiled.w7:3: SetOrigin 0 0  instructions=[0-9]+ divisions=0 multiplications=0$" out.txt ||
    fail "SetOrigin's counts: $(cat out.txt)"
  expect_output "profiled.w7: profile of "
  grep -qE "^  DrawLine .*fbWalk" out.txt || fail "DrawLine's profile does not name the line walk: $(cat out.txt)"
  grep -qE "^ +[0-9,]+ +[0-9.]+%  .*OpenDisplay" out.txt || fail "no row for the OpenDisplay handler: $(cat out.txt)"
  # Without symbols it says so and lists offsets.
  expect_status 0 "$tool" run profiled.w7 --image "$image" --profile --symbols out/none.SYM
  expect_output "wy700: no symbols for $image: no symbol file out/none.SYM"
  expect_output "by offset (no symbols"
  expect_status 2 "$tool" run profiled.w7 --profile
  expect_output "--profile needs --image"

  # The 15 largest functions beside the sizes.
  expect_status 0 "$tool" info --image "$image" --sizes
  expect_output "the 15 largest functions: "
  [ "$(grep -cE '^ +[0-9,]+ +[0-9.]+%  ' out.txt)" = 15 ] || fail "not 15 function rows: $(cat out.txt)"
  expect_output "opDrawBitmap"
  expect_status 2 "$tool" info --sizes
  expect_output "--sizes needs --image"
fi

finish "wy700 command"

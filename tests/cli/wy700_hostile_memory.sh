#!/usr/bin/env bash
# Hostile inputs against wy700 run: each must end with a message and status
# 2 (or run, for the well-formed ones) within 64 MB of resident memory plus
# the size of the script itself, and decode nothing after the first fault.
# Memory is the maximum resident set GNU time reports (Debian package time).
#   tests/cli/wy700_hostile_memory.sh PATH/TO/wy700
set -uo pipefail
tool=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"
gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || { echo "GNU time is missing (Debian package time; tools/install-deps.sh)" >&2; exit 1; }

goal_kb=$((64 * 1024))
# hostile NAME STATUS MESSAGE SCRIPT_BYTES COMMAND...: COMMAND exits STATUS,
# says MESSAGE, and stays within the goal plus SCRIPT_BYTES.
hostile() {
  local name=$1 want=$2 message=$3 script_bytes=$4
  shift 4
  timeout 120 "$gnu_time" -f '%M %e' -o rss.txt "$@" >out.txt 2>&1
  local got=$?
  [ "$got" -eq "$want" ] || fail "$name: exit $got, not $want: $(head -c 400 out.txt)"
  [ -z "$message" ] || grep -qF -- "$message" out.txt || fail "$name: output lacks '$message': $(head -c 400 out.txt)"
  local rss seconds limit
  read -r rss seconds < <(tail -1 rss.txt)
  limit=$((goal_kb + script_bytes / 1024))
  [ "$rss" -le "$limit" ] 2>/dev/null || fail "$name: $rss KB resident, more than $limit KB"
  printf '%-44s %8s KB (limit %s KB) %6s s\n' "$name" "$rss" "$limit" "$seconds"
}
size() { stat -c %s "$1"; }

# Pictures whose headers declare 60,000 x 60,000 and 100,000 x 100,000 pixels.
png_header() {  # WIDTH_HEX HEIGHT_HEX CRC_HEX: a 1-bit grey PNG of one tiny IDAT
  printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR'"$1$2"'\x01\x00\x00\x00\x00'"$3"
  printf '\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x80\x01\x00\x00\x0a\x00\x01\x7f\x80\x74\x5e'
  printf '\x00\x00\x00\x00IEND\xae\x42\x60\x82'
}
png_header '\x00\x00\xea\x60' '\x00\x00\xea\x60' '\xa8\xa9\x48\xef' >p60k.png
png_header '\x00\x01\x86\xa0' '\x00\x01\x86\xa0' '\x80\x29\x36\x65' >p100k.png
printf 'DrawBitmap @p60k.png 1 1 0 0 0 0 0\n' >s.w7
hostile "bitmap picture of 60,000 x 60,000" 2 "more than the 64 KB a bitmap may have" 0 "$tool" run s.w7
printf 'expect image p100k.png\n' >s.w7
hostile "expected picture of 100,000 x 100,000" 2 "the picture is 100000 x 100000, not 1280 x 400" 0 "$tool" run s.w7

# An endless bitmap file and an endless script.
mkfifo endless.fifo
(timeout 60 yes >endless.fifo 2>/dev/null &)
printf 'DrawBitmap @endless.fifo 1 1 0 0 0 0 0\n' >s.w7
hostile "bitmap from an endless FIFO" 2 "it is not a regular file" 0 "$tool" run s.w7
hostile "script of endless NUL bytes on stdin" 2 "stdin: cannot read the script: it holds more than 256 MB" \
  $((256 << 20)) bash -c "yes '' | tr '\n' '\0' | '$tool' run -"

# Many lines naming one picture: one copy of it.
printf 'OpenDisplay 1\n' >blank.w7
"$tool" run blank.w7 -o blank.png
for i in $(seq 1 20000); do echo "expect image blank.png"; done >s.w7
hostile "20,000 expect image of one picture" 0 "" "$(size s.w7)" "$tool" run s.w7
yes | head -c 65000 >full.bin
{ echo "OpenDisplay 1"; for i in $(seq 1 5000); do echo "DrawBitmap @full.bin 1 1 0 0 0 0 0"; done; } >s.w7
hostile "5,000 DrawBitmap of one 65,000-byte file" 0 "" "$(size s.w7)" "$tool" run s.w7

# Nothing is read or decoded after the first fault.
{ echo "Frobnicate"; for i in $(seq 1 3000); do echo "expect image blank.png"; done
  echo "expect image p100k.png"; echo "DrawBitmap @missing.bin 1 1 0 0 0 0 0"; } >s.w7
hostile "3,000 pictures after a fault" 2 "s.w7:1: unknown operation 'Frobnicate'" "$(size s.w7)" "$tool" run s.w7
grep -q -e "p100k.png" -e "missing.bin" out.txt && fail "files were read after the first fault: $(cat out.txt)"

# Long lines and many lines.
{ printf 'DrawLine 0 0 1 1'; yes ' 1' | head -n 25000000 | tr -d '\n'; echo; } >s.w7
hostile "one 50 MB line of DrawLine arguments" 2 "s.w7:1: too many arguments (1...)" "$(size s.w7)" "$tool" run s.w7
{ printf 'DrawDots 1'; for i in $(seq 1 100); do printf ' (1,2)%.0s' $(seq 1 1000); done; echo; } >s.w7
hostile "a point list of 100,000 pairs" 2 "does not fit in the host's 64 KB data segment" "$(size s.w7)" "$tool" run s.w7
yes 'MoveTo 1 2' | head -n 2000000 >s.w7
hostile "2,000,000 MoveTo lines (22 MB)" 0 "" "$(size s.w7)" "$tool" run s.w7
yes 'Frobnicate 1 2' | head -n 200000 >s.w7
hostile "200,000 faulty lines" 2 "s.w7: and 199980 more" "$(size s.w7)" "$tool" run s.w7

# Under --dosbox, a script that would make DOSBox write gigabytes is
# refused before DOSBox starts.
{ echo "OpenDisplay 1"; for i in $(seq 1 18000); do printf 'DrawLine 0 0 5 5\nexpect pixel 0 0 1\n'; done; } >s.w7
hostile "--dosbox with 18,000 screen checks" 2 "read back after at most 256 calls" "$(size s.w7)" \
  env WY700_DOSBOX=/nonexistent "$tool" run s.w7 --dosbox
{ echo "OpenDisplay 1"; for i in $(seq 1 300); do echo "DrawBitmap @full.bin 1 1 0 0 0 0 0"; done; } >s.w7
hostile "--dosbox with 19 MB of call data" 2 "comes to at most 16 MB" "$(size s.w7)" \
  env WY700_DOSBOX=/nonexistent "$tool" run s.w7 --dosbox

finish "wy700 hostile inputs"

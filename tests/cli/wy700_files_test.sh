#!/usr/bin/env bash
# What wy700 run does to the files it is given: outputs are written whole
# (a regular file by a temporary file renamed into place, keeping its mode
# and any symlink; a FIFO or standard output directly), nothing the user had
# is removed when a run fails, files the run reads are never overwritten,
# and inputs are read as bounded streams that never block or abort.
#   tests/cli/wy700_files_test.sh PATH/TO/wy700 [PATH/TO/wy700_fuzz]
set -uo pipefail
tool=$(realpath "$1")
fuzz=${2:+$(realpath "$2")}
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"

# expect_status STATUS COMMAND...: runs COMMAND (at most 20 s), keeps its
# output in out.txt.
is_png() { [ "$(head -c 8 "$1" 2>/dev/null | od -v -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }

cat >good.w7 <<'EOF'
OpenDisplay 1
fill 0 160 0xFF
EOF
cat >failing.w7 <<'EOF'
fill 0 1 0x80
expect pixel 0 0 0
EOF
"$tool" run good.w7 -o good.png --raw good.bin || fail "the reference run failed"

# ---- outputs ----

# A regular file is replaced whole and keeps its mode; a symlink keeps
# leading to the file, which gets the picture.
echo old >ro.png && chmod 444 ro.png
echo old >group.bin && chmod 640 group.bin
expect_status 0 "$tool" run good.w7 -o ro.png --raw group.bin
[ "$(stat -c %a ro.png)" = 444 ] || fail "a mode-444 output came out $(stat -c %a ro.png)"
[ "$(stat -c %a group.bin)" = 640 ] || fail "a mode-640 output came out $(stat -c %a group.bin)"
cmp -s ro.png good.png || fail "the mode-444 output does not hold the picture"
mkdir -p real
echo old >real/target.png
ln -s real/target.png link.png
expect_status 0 "$tool" run good.w7 -o link.png
[ -L link.png ] || fail "the symlinked output lost its link"
cmp -s real/target.png good.png || fail "the symlink's target does not hold the picture"
# A dangling symlink leads to the file it names, which is created.
ln -s real/new.bin dangling.bin
expect_status 0 "$tool" run good.w7 --raw dangling.bin
[ -L dangling.bin ] && cmp -s real/new.bin good.bin || fail "a dangling symlink's file was not written"
# Nothing but the outputs is left in their directories.
leftover=$(ls -A real | grep -v -x -e target.png -e new.bin)
[ -z "$leftover" ] || fail "temporary files left beside the outputs: $leftover"

# A FIFO is written into, not replaced.
mkfifo pipe.png
timeout 20 cat pipe.png >from-fifo.png &
reader=$!
expect_status 0 "$tool" run good.w7 -o pipe.png
wait "$reader"
[ -p pipe.png ] || fail "the FIFO was replaced"
cmp -s from-fifo.png good.png || fail "the FIFO's reader did not get the picture"

# Stopped while it waits for a FIFO's reader, the tool leaves the other
# output as it was and no temporary file.
mkfifo lonely.fifo
cp good.png keep.bin
"$tool" run good.w7 --raw keep.bin -o lonely.fifo >/dev/null 2>&1 &
writer=$!
sleep 0.5
kill -TERM "$writer"
wait "$writer"
[ $? -ne 0 ] || fail "a stopped run exited 0"
cmp -s keep.bin good.png || fail "a stopped run changed the other output"
[ -z "$(ls -A | grep '^\.keep')" ] || fail "a stopped run left its temporary file: $(ls -A | grep '^\.keep')"

# Standard output: "-", or a path naming the file standard output is.
timeout 20 "$tool" run good.w7 -o - | cat >piped.png
cmp -s piped.png good.png || fail "-o - did not send the picture down the pipe"
timeout 20 "$tool" run good.w7 --raw - | cat >piped.bin
cmp -s piped.bin good.bin || fail "--raw - did not send the frame buffer down the pipe"
timeout 20 "$tool" run good.w7 -o /proc/self/fd/1 | cat >piped2.png
cmp -s piped2.png good.png || fail "-o naming standard output's pipe did not write into it"
expect_status 2 "$tool" run good.w7 -o - --raw -
expect_output "name the same file"
expect_status 2 "$tool" run good.w7 -o - --trace
expect_output "--trace prints to standard output"

# The temporary file is unique: a symlink planted where a fixed name would
# be is left alone, and so is the file it leads to.
echo victim >victim.txt
ln -s victim.txt fresh.png.part
expect_status 0 "$tool" run good.w7 -o fresh.png
[ "$(cat victim.txt)" = victim ] || fail "a planted symlink made the tool write into another file"
cmp -s fresh.png good.png || fail "fresh.png does not hold the picture"
# Runs writing one output at once each leave a whole picture.
cat >other.w7 <<'EOF'
OpenDisplay 1
fill 1600 1600 0xAA
EOF
"$tool" run other.w7 -o other.png
bad=0
for i in $(seq 1 25); do
  "$tool" run good.w7 -o race.png 2>>race.txt &
  a=$!
  "$tool" run other.w7 -o race.png 2>>race.txt &
  b=$!
  wait "$a" || bad=$((bad + 1))
  wait "$b" || bad=$((bad + 1))
  cmp -s race.png good.png || cmp -s race.png other.png || bad=$((bad + 1))
done
[ "$bad" -eq 0 ] || fail "$bad of 50 concurrent runs failed or left a broken picture: $(sort -u race.txt)"

# Nothing the user had is removed when a run fails: not the raw dump when the
# PNG cannot be written, not when an output names a directory, not when the
# disk is full (here: the file-size limit).
cp good.bin prev.bin
expect_status 2 "$tool" run other.w7 --raw prev.bin -o nosuchdir/x.png
expect_output "cannot write nosuchdir/x.png: No such file or directory"
cmp -s prev.bin good.bin || fail "a failed run removed or changed the previous raw file"
mkdir -p adir
expect_status 2 "$tool" run other.w7 --raw prev.bin -o adir
expect_output "cannot write adir: it is a directory"
cmp -s prev.bin good.bin || fail "an output naming a directory cost the previous raw file"
cp good.png prev.png
(trap '' XFSZ; ulimit -f 8; timeout 20 "$tool" run other.w7 -o prev.png --raw prev.bin >out.txt 2>&1)
[ $? -eq 2 ] || fail "a full disk was not an error: $(cat out.txt)"
expect_output "wy700: cannot write prev.bin: File too large"
grep -q libpng out.txt && fail "a stray libpng line: $(cat out.txt)"
cmp -s prev.bin good.bin && cmp -s prev.png good.png || fail "a full disk cost the previous outputs"
[ -z "$(ls -A | grep -e '^\.prev')" ] || fail "temporary files left after a full disk: $(ls -A | grep '^\.prev')"

# ---- files the run reads are never outputs ----

cp good.png ref.png
printf 'OpenDisplay 1\nexpect image ref.png\n' >image.w7
expect_status 2 "$tool" run image.w7 -o ref.png
expect_output "-o names the picture 'ref.png', which the run reads"
cmp -s ref.png good.png || fail "the expected picture was replaced"
printf 'DrawBitmap @flag.png 1 1 0 0 0 0 0\nDrawBitmap @bits.bin 1 1 0 0 0 0 0\n' >bitmaps.w7
cp good.png flag.png
printf '\x80' >bits.bin
expect_status 2 "$tool" run bitmaps.w7 --raw flag.png
expect_output "--raw names the bitmap picture 'flag.png', which the run reads"
expect_status 2 "$tool" run bitmaps.w7 --raw ./bits.bin
expect_output "--raw names the bitmap file 'bits.bin', which the run reads"
cmp -s flag.png good.png && [ "$(od -An -tx1 bits.bin | tr -d ' ')" = 80 ] || fail "a bitmap file was replaced"
ln -s good.w7 script-link
expect_status 2 "$tool" run good.w7 -o script-link
expect_output "-o names the script good.w7, which the run reads"
echo "not an image" >junk.drv
expect_status 2 "$tool" run good.w7 --image junk.drv --raw junk.drv
expect_output "--raw names the DOS image junk.drv, which the run reads"
[ "$(cat junk.drv)" = "not an image" ] || fail "the image was replaced"
# Two spellings of one file that does not exist yet.
expect_status 2 "$tool" run good.w7 -o new.png --raw ./new.png
expect_output "name the same file"
expect_status 2 "$tool" run good.w7 -o "$PWD/new2.png" --raw new2.png
expect_output "name the same file"
[ ! -e new.png ] && [ ! -e new2.png ] || fail "a refused run wrote an output"

# ---- inputs as bounded streams ----

# A script from a pipe runs (its failure is no success).
expect_status 1 "$tool" run <(cat failing.w7)
expect_output "expected pixel (0,0) to be 0, got 1"
cat failing.w7 | timeout 20 "$tool" run - >out.txt 2>&1
[ $? -eq 1 ] || fail "a script on standard input did not fail as it should: $(cat out.txt)"
expect_output "stdin:2: expected pixel (0,0) to be 0"
mkfifo script.fifo
timeout 20 cat failing.w7 >script.fifo &
expect_status 1 "$tool" run script.fifo
wait
# A FIFO named as a bitmap or a picture is refused without blocking.
mkfifo bits.fifo pic.fifo
printf 'DrawBitmap @bits.fifo 1 1 0 0 0 0 0\n' >fifo-bitmap.w7
expect_status 2 "$tool" run fifo-bitmap.w7
expect_output "cannot read bitmap file 'bits.fifo': it is not a regular file"
printf 'expect image pic.fifo\n' >fifo-image.w7
expect_status 2 "$tool" run fifo-image.w7
expect_output "it is not a regular file"
# Size limits, each naming the file.
head -c 70000 /dev/zero >big.bin
printf 'DrawBitmap @big.bin 1 1 0 0 0 0 0\n' >big.w7
expect_status 2 "$tool" run big.w7
expect_output "big.w7:1: cannot read bitmap file 'big.bin': it holds more than 64 KB"
# A read error is a message and status 2, never an abort.
printf 'DrawBitmap @/proc/self/mem 1 1 0 0 0 0 0\n' >mem.w7
expect_status 2 "$tool" run mem.w7
expect_output "cannot read bitmap file '/proc/self/mem': "
# Pictures whose header declares 100,000 x 100,000 pixels (68 bytes): refused
# from the header, before any pixel is decoded.
printf '\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x01\x86\xa0\x00\x01\x86\xa0\x01\x00\x00\x00\x00\x80\x29\x36\x65\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x80\x01\x00\x00\x0a\x00\x01\x7f\x80\x74\x5e\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82' >huge.png
printf 'DrawBitmap @huge.png 1 1 0 0 0 0 0\n' >huge-bitmap.w7
# Under a limit of 400 MB of address space, as the report saw it abort
# (where the tool can start under one at all: the sanitizers' cannot).
limit_kb=400000
(ulimit -v "$limit_kb"; exec "$tool" --help) >/dev/null 2>&1 || limit_kb=unlimited
(ulimit -v "$limit_kb"; exec timeout 20 "$tool" run huge-bitmap.w7) >out.txt 2>&1
[ $? -eq 2 ] || fail "a huge bitmap picture: $(cat out.txt)"
expect_output "100000 x 100000 pixels take 1250000000 bytes as bitmap rows, more than the 64 KB"
printf 'expect image huge.png\n' >huge-image.w7
(ulimit -v "$limit_kb"; exec timeout 20 "$tool" run huge-image.w7) >out.txt 2>&1
[ $? -eq 2 ] || fail "a huge expected picture: $(cat out.txt)"
expect_output "the picture is 100000 x 100000, not 1280 x 400"
printf 'expect image .\n' >dot.w7
expect_status 2 "$tool" run dot.w7
expect_output "dot.w7:1: expect image: cannot read .: it is a directory"

# A DOS end-of-file byte at the very end is accepted, anywhere else it is not.
printf 'OpenDisplay 1\r\nfill 0 160 0xFF\r\n\x1a' >dos.w7
expect_status 0 "$tool" run dos.w7 --raw dos.bin
cmp -s dos.bin good.bin || fail "the DOS script did not draw what good.w7 draws"
printf 'OpenDisplay 1\n\x1a\nfill 0 160 0xFF\n' >midway.w7
expect_status 2 "$tool" run midway.w7
expect_output "midway.w7:2: unknown operation '\x1A'"

# --trace shows unprintable bytes of the script escaped, as messages do.
printf 'BitmapText "\x1b[2J" 10 50\n' >escape.w7
expect_status 0 "$tool" run escape.w7 --trace
expect_output 'escape.w7:1: BitmapText "\x1B[2J" 10 50'
grep -q $'\x1b' out.txt && fail "--trace echoed a raw escape byte"

# The fuzzer refuses counts that are not whole numbers in range.
if [ -n "$fuzz" ]; then
  for bad in -5 3x "" 0; do
    expect_status 2 "$fuzz" --calls "$bad" --quiet
    expect_output "wy700_fuzz: --calls"
  done
fi

finish "wy700 files"

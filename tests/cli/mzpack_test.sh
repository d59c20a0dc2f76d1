#!/usr/bin/env bash
# The MZ packer: the header it writes, and its refusal of a flat binary
# that is not exactly the load module (a tail would be loaded over the
# memory after the driver's block by loaders that read whole pages).
#   tests/cli/mzpack_test.sh PATH/TO/mzpack
set -uo pipefail
pack=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"
word() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }

head -c 1000 /dev/urandom >flat.bin
if ! "$pack" flat.bin out.exe --size 1000 --reloc 5 --entry 0x10 --stack 0x300 2>err.txt; then
  fail "a flat binary of exactly --size bytes is refused: $(cat err.txt)"
fi
[ "$(stat -c %s out.exe)" -eq 1032 ] || fail "out.exe is $(stat -c %s out.exe) bytes, not 32 + 1000"
[ "$(word out.exe 2)" -eq $((1032 % 512)) ] || fail "last-page count $(word out.exe 2)"
[ "$(word out.exe 4)" -eq 3 ] || fail "page count $(word out.exe 4)"
[ "$(word out.exe 6)" -eq 1 ] || fail "relocation count $(word out.exe 6)"
cmp -s <(tail -c 1000 out.exe) flat.bin || fail "the load module is not the flat binary"

# A tail: more bytes than the load module.
rm -f tail.exe
if "$pack" flat.bin tail.exe --size 990 2>err.txt; then fail "a 10-byte tail was packed"; fi
grep -q "10 bytes follow the 990-byte load module" err.txt || fail "no reason for the refusal: $(cat err.txt)"
[ ! -e tail.exe ] || fail "a refused image was written"
# Too short, and no size at all.
if "$pack" flat.bin short.exe --size 1001 2>err.txt; then fail "a short flat binary was packed"; fi
grep -q "shorter than the 1001-byte load module" err.txt || fail "no reason for the short refusal: $(cat err.txt)"
if "$pack" flat.bin nosize.exe 2>err.txt; then fail "packed without --size"; fi
grep -q "usage" err.txt || fail "no usage without --size: $(cat err.txt)"

finish "mzpack"

#!/usr/bin/env bash
# wy700 run --dosbox against a stand-in for DOSBox (a shell script that
# never finishes, or fills the disk): the time limit and its variable, and
# that neither DOSBox nor its temporary directory outlives the tool, whether
# the tool is interrupted, terminated or killed outright.
#   tests/cli/wy700_dosbox_session_test.sh PATH/TO/wy700
set -uo pipefail
tool=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/scratch_checks.sh"

mkdir tmp
export TMPDIR=$PWD/tmp
printf 'OpenDisplay 1\nDrawLine 0 0 9 0\n' >good.w7
# The stand-in writes its process id, then waits for ever.
cat >hang.sh <<'S'
#!/usr/bin/env bash
echo $$ >"$PID_FILE"
exec sleep 600
S
chmod +x hang.sh
export PID_FILE=$PWD/dosbox.pid

alive() { kill -0 "$1" 2>/dev/null; }
# wait_for CONDITION...: up to 10 s.
wait_for() {
  local i
  for i in $(seq 1 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
session_dirs() { ls -A tmp | grep '^wy700-dosbox-'; }

# WY700_DOSBOX_TIMEOUT: whole seconds from 1 to 3600, or an error naming it.
for bad in abc 0 -5 0.5 3x 99999999999 3601; do
  WY700_DOSBOX=$PWD/hang.sh WY700_DOSBOX_TIMEOUT=$bad timeout 20 "$tool" run good.w7 --dosbox >out.txt 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "WY700_DOSBOX_TIMEOUT=$bad: exit $status, not 2: $(cat out.txt)"
  grep -q "WY700_DOSBOX_TIMEOUT is '$bad': it must be whole seconds from 1 to 3600" out.txt ||
    fail "WY700_DOSBOX_TIMEOUT=$bad: $(cat out.txt)"
done
# The time limit is kept, and its message names the variable.
rm -f dosbox.pid
WY700_DOSBOX=$PWD/hang.sh WY700_DOSBOX_TIMEOUT=1 timeout 30 "$tool" run good.w7 --dosbox >out.txt 2>&1
status=$?
[ "$status" -eq 2 ] || fail "a DOSBox past its time exits $status, not 2"
grep -q "did not finish within 1 s (the limit WY700_DOSBOX_TIMEOUT sets)" out.txt || fail "time-out message: $(cat out.txt)"
[ -f dosbox.pid ] && ! alive "$(cat dosbox.pid)" || fail "DOSBox outlived its time limit"
[ -z "$(session_dirs)" ] || fail "the session's directory was left: $(session_dirs)"

# stop SIGNAL: starts a session, stops the tool with SIGNAL once DOSBox
# runs; DOSBox must end with it.
stop() {
  rm -f dosbox.pid
  set -m  # the tool gets a default SIGINT, as at a terminal
  WY700_DOSBOX=$PWD/hang.sh "$tool" run good.w7 --dosbox >/dev/null 2>&1 &
  local tool_pid=$!
  set +m
  wait_for test -s dosbox.pid || fail "$1: the stand-in never started"
  local dosbox_pid
  dosbox_pid=$(cat dosbox.pid)
  kill -s "$1" "$tool_pid"
  wait "$tool_pid" 2>/dev/null
  local status=$?
  [ "$status" -ne 0 ] || fail "$1: the tool exited 0"
  wait_for bash -c "! kill -0 $dosbox_pid 2>/dev/null" || fail "$1: DOSBox still runs after the tool ended"
  kill -9 "$dosbox_pid" 2>/dev/null
}
for sig in INT TERM; do
  stop "$sig"
  [ -z "$(session_dirs)" ] || fail "$sig: the session's directory was left: $(session_dirs)"
done
# Killed outright, the tool cannot clean up: DOSBox dies with it, and the
# next session removes the dead run's directory (and leaves a living one's).
stop KILL
[ -n "$(session_dirs)" ] || fail "KILL: no directory left to remove (the check proves nothing)"
mkdir tmp/wy700-dosbox-living
echo "$$ $(awk '{ sub(/.*\) /, ""); print $20 }' /proc/$$/stat)" >tmp/wy700-dosbox-living/owner
printf '#!/bin/sh\nexit 0\n' >quits.sh
chmod +x quits.sh
WY700_DOSBOX=$PWD/quits.sh timeout 20 "$tool" run good.w7 --dosbox >out.txt 2>&1
[ "$(session_dirs)" = wy700-dosbox-living ] || fail "stale directories were not removed: $(session_dirs)"

# A full temporary directory is named as such (a 256 KB file system, which
# only root can mount).
if [ "$(id -u)" -eq 0 ] && mkdir small && mount -t tmpfs -o size=256k tmpfs small 2>/dev/null; then
  cat >fills.sh <<'S'
#!/bin/sh
cat /dev/zero >LOG.BIN 2>/dev/null
exit 0
S
  chmod +x fills.sh
  # The stand-in runs in the session directory; the log lies in its drive.
  sed -i 's|LOG.BIN|drive/LOG.BIN|' fills.sh
  TMPDIR=$PWD/small WY700_DOSBOX=$PWD/fills.sh timeout 20 "$tool" run good.w7 --dosbox >out.txt 2>&1
  status=$?
  umount small
  [ "$status" -eq 2 ] || fail "a full disk exits $status, not 2"
  grep -q "is full" out.txt || fail "a full disk is not named: $(cat out.txt)"
else
  echo "(the full-disk check needs root to mount a small file system; skipped)"
fi

finish "wy700 --dosbox session"

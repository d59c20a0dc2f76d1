# Sourced by the command-line checks once their arguments are read: moves
# into a fresh scratch directory that is removed on exit, counts failed
# checks with `fail MESSAGE`, and `finish NAME` reports the outcome and
# exits 1 when any check failed. `expect_status STATUS COMMAND...` runs
# COMMAND (failing it past 60 s) with its output in out.txt, and
# `expect_output TEXT` looks for TEXT there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$1: all checks passed"
  exit 0
}

expect_status() {
  local want=$1
  shift
  timeout 60 "$@" >out.txt 2>&1
  local got=$?
  [ "$got" -eq "$want" ] || fail "exit $got, not $want: $* -- $(head -c 2000 out.txt)"
}

expect_output() {
  grep -qF -- "$1" out.txt || fail "output lacks '$1': $(head -c 2000 out.txt)"
}

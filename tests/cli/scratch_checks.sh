# Sourced by the command-line checks once their arguments are read: moves
# into a fresh scratch directory that is removed on exit, counts failed
# checks with `fail MESSAGE`, and `finish NAME` reports the outcome and
# exits 1 when any check failed.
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

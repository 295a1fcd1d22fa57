# Sourced by the test scripts: checks that each say "ok: WHAT" or "FAIL: WHAT", a count of the
# failed ones, and the end of the script by that count.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
expect() {  # expect WHAT COMMAND...: the command must succeed
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}
finish() {  # ends the script: exit 1 when a check failed
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
fresh_scratch() {  # fresh_scratch DIR: an empty DIR, its full path in $scratch
  rm -rf -- "$1"
  mkdir -p -- "$1"
  scratch=$(readlink -f -- "$1")
}

#!/usr/bin/env bash
# own_processes_test.sh SCRATCH: small scripts that use own_processes.sh, each leaving a process
# behind in another way, cleaning up after themselves, running into their limit or being ended
# from outside; each must end with the exit code and the words expected, and nothing of theirs
# may be left running afterwards.
set -uo pipefail
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=checks.sh
source "$here/checks.sh"
# shellcheck source=own_processes.sh
source "$here/own_processes.sh"
own_processes
fresh_scratch "$1"

# Each case may run 2 s, and its processes are given 1 s to be gone after its clean-up. A case's
# clean-up kills with SIGKILL: a SIGTERM that comes while bash is still starting the helper can
# be lost (it is then rightly named as left running).
export TIPSNAKE_TEST_LIMIT=2 TIPSNAKE_TEST_GRACE=1
# name | the script's body | exit code | what its standard error must show, patterns split by ;
# ("": no FAIL)
rows=(
  "a sleep left running|sleep 300 & exit 0|1|left running by the test: [0-9]* (parent [0-9]*) sleep 300$"
  "an orphan|(sleep 301 &); exit 0|1|left running by the test: [0-9]* (parent [0-9]*) sleep 301$"
  "a session of its own|setsid sleep 302 & exit 0|1|left running by the test: .* sleep 302$"
  "started with env -i, the mark handed on|(env -i \"\$(own_mark_setting)\" sleep 303 &); exit 0|1|left running by the test: .* sleep 303$"
  "an orphan that has not started its program yet|( (read -r -t 60 <> <(:); exec sleep 313) & ); exit 0|1|left running by the test: [0-9]* (parent [0-9]*) .*bash .*case.sh$"
  "left when the test is skipped|sleep 304 & exit 77|1|sleep 304$"
  "ended by its own clean-up|sleep 305 & at_end \"kill -KILL \$!\"; exit 0|0|"
  "ended by its own clean-up after a failure|sleep 306 & at_end \"kill -KILL \$!\"; exit 1|1|"
  "a clean-up that reads the script's variables|pids=(); sleep 311 & pids+=(\$!); at_end 'kill -KILL \"\${pids[@]}\"'; exit 0|0|"
  "a clean-up that hangs, ended at the limit|sleep 312 & at_end wait; exit 0|1|clean-up was still running at the test's limit;left running by the test: .* sleep 312$"
  "its limit, in a command that waits|at_end 'echo cleaned up >&2'; sleep 307|143|ran into its limit of 2 s;^  [0-9]* (parent [0-9]*) sleep 307$;^cleaned up$"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name body code words <<<"$row"
  printf 'source %q\nown_processes\n%s\n' "$here/own_processes.sh" "$body" >"$scratch/case.sh"
  bash "$scratch/case.sh" >"$scratch/case.out" 2>"$scratch/case.err"
  status=$?
  expect "$name: exit code $code (got $status: $(cat "$scratch/case.err"))" test "$status" = "$code"
  if [ -n "$words" ]; then
    IFS=';' read -r -a patterns <<<"$words"
    for pattern in "${patterns[@]}"; do expect "$name: it says \"$pattern\"" grep -q -e "$pattern" "$scratch/case.err"; done
  else
    expect "$name: no FAIL" test "$(grep -c FAIL "$scratch/case.err")" = 0  # bash's "Killed" aside
  fi
  left=$(own_processes_list)
  expect "$name: nothing of it is left running ($left)" test -z "$left"
done

# SIGTERM and SIGINT from outside, while the script waits for its helper: the clean-up runs, and
# the helper it did not end is named, which fails the script. (A job started with & ignores SIGINT unless told not to.)
for signal in TERM INT; do
  printf 'source %q\nown_processes\nat_end "echo cleaned up >&2"\nsleep 310 &\ntouch %q\nwait\n' \
    "$here/own_processes.sh" "$scratch/started" >"$scratch/case.sh"
  rm -f -- "$scratch/started"
  TIPSNAKE_TEST_LIMIT=600 env --default-signal=INT bash "$scratch/case.sh" >"$scratch/case.out" 2>"$scratch/case.err" &
  script=$!
  for i in $(seq 300); do [ -e "$scratch/started" ] && break; sleep 0.1; done
  [ -e "$scratch/started" ] || fail "SIG$signal: the script never started its helper"
  kill -s "$signal" "$script"
  wait "$script"
  status=$?
  expect "SIG$signal: exit code 1 for the helper left (got $status)" test "$status" = 1
  expect "SIG$signal: it says so" grep -q "ended by SIG$signal" "$scratch/case.err"
  expect "SIG$signal: the clean-up ran" grep -q '^cleaned up$' "$scratch/case.err"
  expect "SIG$signal: the helper is named" grep -q 'left running by the test: .* sleep 310$' "$scratch/case.err"
  expect "SIG$signal: nothing of it is left running" test -z "$(own_processes_list)"
done
finish

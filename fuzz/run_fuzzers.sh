#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, JOBS targets at a time, on a copy of
# its seeds (fuzz/corpus/<target>/ and what fuzz_seeds makes) in BUILD/corpus/<target>/, after
# running it once over its kept findings (fuzz/regressions/<target>/). Writes one line per
# target (runs, seconds, coverage, features, crashes), keeps each run's log and any new finding
# in BUILD/findings/<target>/, and fails when a target finds anything.
#   fuzz/run_fuzzers.sh BUILD SECONDS [JOBS] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-$(nproc 2>/dev/null || echo 2)}
shift $(($# < 3 ? $# : 3))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/bin/fuzz_*; do
    name=${program##*/fuzz_}
    [ "$name" = seeds ] || targets+=("$name")
  done
fi

seeds=$(mktemp -d "$build/seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
"$build/bin/fuzz_seeds" "$seeds"
# The targets write their files per input: a memory file system keeps that quick.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {  # run_one TARGET: the target's regressions, then SECONDS of fuzzing
  local name=$1 program=$build/bin/fuzz_$1 findings=$build/findings/$1 corpus=$build/corpus/$1
  rm -rf "$findings" "$corpus"
  mkdir -p "$findings" "$corpus"
  for from in "$here/corpus/$name" "$seeds/$name"; do
    if [ -d "$from" ]; then cp "$from"/* "$corpus"/; fi
  done
  if [ -d "$here/regressions/$name" ]; then
    if ! "$program" "$here/regressions/$name"/* >"$findings/regressions.log" 2>&1; then
      echo "$name: a kept finding fails again (log: $findings/regressions.log)"
      return 1
    fi
  fi
  local status=0
  (cd "$findings" && "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$findings/fuzz.log" 2>&1) || status=$?
  local runs cov ft crashes
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$findings/fuzz.log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$findings/fuzz.log" | tail -1 | grep -o '[0-9]*' || echo 0)
  ft=$(grep -o 'ft: [0-9]*' "$findings/fuzz.log" | tail -1 | grep -o '[0-9]*' || echo 0)
  crashes=$(find "$findings" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-16s %10s runs %6s s  cov %5s  ft %6s  crashes %s\n' "$name" "${runs:-0}" "$seconds" "$cov" "$ft" "$crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    echo "$name: a finding (log: $findings/fuzz.log)"
    return 1
  fi
}

failed=0
pids=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
  run_one "$name" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
[ "$failed" -eq 0 ] || { echo "The fuzzers found something; see $build/findings/." >&2; exit 1; }

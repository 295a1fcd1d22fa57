#!/usr/bin/env bash
# The script a failing seed prints replays on the headless runner as the monkey ran it: the same
# exit code, the same text console at the end, the same high-score file. The seeds hold plain
# runs, one of the manual viewer (7), odd answers to the sound-card question (4, 8, 12) and one
# that ends in run-time error 106 (26).
set -euo pipefail
monkey=$1
runner=$2
data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for seed in 1 2 3 4 5 6 7 8 12 26; do
  dir="$work/seed-$seed"
  "$monkey" --data "$data" --budget 40 --export "$seed" "$dir" >/dev/null
  read -r -a arguments <"$dir/arguments.txt" || true
  set +e
  "$runner" --folder "$dir/game" --console "$dir/console.txt" "$dir/script.txt" -- "${arguments[@]}" 2>"$dir/stderr.txt"
  code=$?
  set -e
  expected=$(cat "$dir/expected-exit.txt")
  if [[ "$code" != "$expected" ]]; then
    echo "seed $seed: the runner ended with $code, the monkey's run with $expected"; failed=1
  fi
  if ! cmp -s "$dir/console.txt" "$dir/expected-console.txt"; then
    echo "seed $seed: the text console differs"; diff "$dir/expected-console.txt" "$dir/console.txt" | head -5; failed=1
  fi
  if [[ -e "$dir/expected-scores.hip" ]] && ! cmp -s "$dir/game/zlgr22.hip" "$dir/expected-scores.hip"; then
    echo "seed $seed: the high-score file differs"; failed=1
  fi
  echo "seed $seed (arguments: ${arguments[*]:-none}): exit code $code, $(grep -c ' key ' "$dir/script.txt") keys"
done
exit $failed

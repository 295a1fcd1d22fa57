#!/usr/bin/env bash
# runner_output_test.sh TIPSNAKE-HEADLESS DATA-FOLDER SCRATCH: where tipsnake-headless writes its
# snapshots and console text, and what it says and exits with when it cannot.
set -uo pipefail
headless=$(readlink -f -- "$1") data=$(readlink -f -- "$2")
# shellcheck source=../../support/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../support/checks.sh"
fresh_scratch "$3"
cd "$scratch" || exit 1
# The manual: a snapshot and a console dump, then Escape ends it with exit code 1.
printf '500 snapshot shot.png\n600 console page.txt\n700 key esc\n' >script.txt
: >a-file

# NAME | the runner's options | exit code | file that must be there ("-": none) | words on stderr
cases=(
  "output folder missing|--output out/new/deeper|1|out/new/deeper/shot.png|"
  "output folder is a file|--output a-file|74|-|cannot make the folder a-file"
  "console file in a missing folder|--output out2 --console missing/console.txt|74|out2/page.txt|cannot write missing/console.txt"
  "session file in a missing folder|--output out3 --record missing/run.session|74|out3/shot.png|cannot write missing/run.session"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name options want_code want_file want_words <<<"$entry"
  # shellcheck disable=SC2086 # the options are words
  "$headless" --folder "$data" $options script.txt -- /H >stdout.txt 2>stderr.txt
  code=$?
  problems=""
  [ "$code" = "$want_code" ] || problems+=" exit code $code, expected $want_code;"
  [ "$want_file" = - ] || [ -s "$want_file" ] || problems+=" $want_file was not written;"
  [ -z "$want_words" ] || grep -qF -- "$want_words" stderr.txt || problems+=" stderr lacks \"$want_words\";"
  if [ -z "$problems" ]; then ok "$name"; else fail "$name:$problems stderr: $(cat stderr.txt)"; fi
done
finish

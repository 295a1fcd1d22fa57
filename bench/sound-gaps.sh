#!/usr/bin/env bash
# sound-gaps.sh [BUSY] [SECONDS]: steady tones through the desktop's sound output into a private
# PulseAudio server (a null sink, recorded from its monitor), with BUSY busy processes beside it
# (default: one on every core), for SECONDS (default 10); prints the gaps of 2 ms or more found in
# the tones. Needs the Debian packages pulseaudio and pulseaudio-utils, and a build (./check).
set -uo pipefail
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
sound_gaps=$here/../build/default/bin/tipsnake-bench-sound-gaps
busy=${1:-$(nproc)} seconds=${2:-10}
for tool in pulseaudio pactl parecord "$sound_gaps"; do
  command -v "$tool" >/dev/null || { echo "$tool is not there"; exit 2; }
done
# What it starts is ended at its end, and what is left is named (the tests' own kit).
# shellcheck source=../tests/support/own_processes.sh
source "$here/../tests/support/own_processes.sh"
TIPSNAKE_TEST_LIMIT=${TIPSNAKE_TEST_LIMIT:-$((seconds + 600))} own_processes
scratch=$(mktemp -d)
# shellcheck source=../tests/support/private_pulseaudio.sh
source "$here/../tests/support/private_pulseaudio.sh"

helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
at_end cleanup

if ! start_private_pulseaudio "$scratch"; then
  echo "the PulseAudio server did not start: $(tail -3 "$scratch/pulseaudio.log")"
  exit 2
fi
helpers+=("$pulseaudio_pid")

recording=0
record_private_speakers "$scratch/speakers.raw" || recording=$?
helpers+=("$recorder_pid")
[ "$recording" = 0 ] || { echo "parecord recorded nothing in 30 s"; exit 2; }

for i in $(seq "$busy"); do
  (while :; do :; done) &
  helpers+=($!)
done
"$sound_gaps" play "$seconds" | tail -1
"$sound_gaps" count "$scratch/speakers.raw" 48000

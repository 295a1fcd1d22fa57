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
mkdir -p "$scratch/run"
chmod 700 "$scratch/run"
export HOME=$scratch XDG_RUNTIME_DIR=$scratch/run PULSE_SERVER=unix:$scratch/run/native SDL_AUDIODRIVER=pulseaudio

helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
at_end cleanup

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-target=file:"$scratch/pulseaudio.log" \
  -L "module-null-sink sink_name=speakers rate=48000" \
  -L "module-native-protocol-unix socket=$scratch/run/native auth-anonymous=1" &
helpers+=($!)
for i in $(seq 200); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
if ! pactl info >/dev/null 2>&1; then
  echo "the PulseAudio server did not start: $(tail -3 "$scratch/pulseaudio.log")"
  exit 2
fi

parecord -d speakers.monitor --raw --format=float32le --channels=1 --rate=48000 "$scratch/speakers.raw" &
helpers+=($!)
for i in $(seq 200); do
  [ "$(stat -c %s "$scratch/speakers.raw" 2>/dev/null || echo 0)" -gt 9600 ] && break
  sleep 0.05
done
[ "$(stat -c %s "$scratch/speakers.raw" 2>/dev/null || echo 0)" -gt 9600 ] || { echo "parecord records nothing"; exit 2; }

for i in $(seq "$busy"); do
  (while :; do :; done) &
  helpers+=($!)
done
"$sound_gaps" play "$seconds" | tail -1
"$sound_gaps" count "$scratch/speakers.raw" 48000

#!/usr/bin/env bash
# speakers-latency.sh [pulseaudio|pipewire]: the game's output to a sound server of its own (a
# private PulseAudio server, or a private PipeWire with its server for PulseAudio clients; a null
# sink each), measured from outside by tipsnake-bench-effect-to-sink (StartTransfer to the sink's
# monitor, recorded with parecord) and from inside by pulse_speakers_measure (how far after the
# server's reading point a new effect is written, plus the sink's latency as the server tells it;
# after a quiet spell; the CPU it takes). Needs a build (./check) and the
# Debian packages of the server (pulseaudio, or pipewire, pipewire-pulse, wireplumber, dbus).
set -uo pipefail
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
measure=$here/../build/default/bin/pulse_speakers_measure
to_sink=$here/../build/default/bin/tipsnake-bench-effect-to-sink
server=${1:-pipewire}
for program in "$measure" "$to_sink"; do
  [ -x "$program" ] || { echo "$program is not there: build first"; exit 2; }
done
# What it starts is ended at its end, and what is left is named (the tests' own kit).
# shellcheck source=../tests/support/own_processes.sh
source "$here/../tests/support/own_processes.sh"
TIPSNAKE_TEST_LIMIT=${TIPSNAKE_TEST_LIMIT:-600} own_processes
scratch=$(mktemp -d)
# shellcheck source=../tests/support/private_pulseaudio.sh
source "$here/../tests/support/private_pulseaudio.sh"
# shellcheck source=../tests/support/private_pipewire.sh
source "$here/../tests/support/private_pipewire.sh"
pipewire_pids=()
cleanup() {
  [ -n "${pulseaudio_pid:-}" ] && kill "$pulseaudio_pid" 2>/dev/null
  stop_private_pipewire
  wait 2>/dev/null
  rm -rf "$scratch"
}
at_end cleanup

case $server in
  pulseaudio) start_private_pulseaudio "$scratch" || { echo "PulseAudio did not start: $(tail -3 "$scratch/pulseaudio.log")"; exit 1; } ;;
  pipewire) start_private_pipewire "$scratch" || { echo "PipeWire did not start: $(tail -3 "$scratch"/*.log)"; exit 1; } ;;
  *) echo "usage: speakers-latency.sh [pulseaudio|pipewire]"; exit 2 ;;
esac
echo "server: $(pactl info | sed -n 's/^Server Name: //p')"
"$to_sink"
"$measure"

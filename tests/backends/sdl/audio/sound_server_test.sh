#!/bin/bash
# sound_server_test.sh TESTS: runs the sound output's tests (sound_server_tests) against a
# private PulseAudio server with a null sink, one server for each test, since one of them ends
# its server. Exit code 77: skipped, when PulseAudio is not installed.
set -u
tests=$1
# shellcheck source=../../../support/private_pulseaudio.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../../support/private_pulseaudio.sh"
# shellcheck source=../../../support/own_processes.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../../support/own_processes.sh"
own_processes
for tool in pulseaudio pactl; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pulseaudio_pid=
cleanup() {
  [ -n "$pulseaudio_pid" ] && kill "$pulseaudio_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
at_end cleanup
# What the system's D-Bus and PulseAudio libraries keep until the exit is not ours; nor, where a
# case ends the server, what SDL 2.26 keeps of a device whose opening failed.
printf 'leak:libdbus-1.so\nleak:libpulse\n' >"$work/leaks.supp"
cp "$work/leaks.supp" "$work/leaks-server-gone.supp"
printf 'leak:libSDL2-2.0.so\n' >>"$work/leaks-server-gone.supp"
lsan_options=${LSAN_OPTIONS:-}

status=0
for name in $("$tests" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}'); do
  mkdir -p "$work/$name"
  if ! start_private_pulseaudio "$work/$name"; then
    echo "FAIL: the PulseAudio server did not start: $(tail -3 "$work/$name/pulseaudio.log")"
    exit 1
  fi
  supp=$work/leaks.supp
  case $name in *ServerGone*) supp=$work/leaks-server-gone.supp ;; esac
  LSAN_OPTIONS="suppressions=$supp${lsan_options:+:$lsan_options}" TEST_PULSEAUDIO_PID=$pulseaudio_pid \
    "$tests" --gtest_filter="$name" || status=1
  kill "$pulseaudio_pid" 2>/dev/null
  wait "$pulseaudio_pid" 2>/dev/null
  pulseaudio_pid=
done
exit $status

#!/usr/bin/env bash
# cpu-side-by-side.sh: the processor share and peak memory of COMMAND in a real window, next to
# DOSBox running a DOS menu loop of the game's kind (bench/dos-anchor/palrot.asm), both in the same
# run on one private Xvfb.
#
#   bench/cpu-side-by-side.sh [--seconds N] [--wait W] [--keys "K1 K2"] [--pulseaudio] -- COMMAND...
#
# Each program is started, left W seconds (default 2; DOSBox always 2), given the KEYS (xdotool's
# key names) 0.3 s apart, and measured for N seconds (default 20) from 1 s after the last key:
# its threads' user and system time over the wall time, from /proc, and its VmHWM. COMMAND must be
# the measured process itself: a wrapper ends with exec, as in
#   sh -c 'cd build/default/game && exec ../bin/tipsnake --sound-card 0 --console terminal'
# --pulseaudio gives COMMAND a private PulseAudio server with a null sink (PULSE_SERVER), so a
# game with sound plays into it as into a desktop's (DOSBox stays silent).
# Installs what it lacks from Debian (dosbox, nasm, xvfb, xdotool; pulseaudio and
# pulseaudio-utils for --pulseaudio) as tools/install-build-deps.sh does, and ends what it
# started. The game's settings file goes to a scratch folder.
set -uo pipefail
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
# What it starts is ended at its end, and what is left is named (the tests' own kit); sourced
# before the arguments are read, since it starts the script again with them.
# shellcheck source=../tests/support/own_processes.sh
source "$root/tests/support/own_processes.sh"

usage="usage: $0 [--seconds N] [--wait W] [--keys \"K1 K2\"] [--pulseaudio] -- COMMAND [ARGUMENT...]"
seconds=20 wait=2 keys='' pulse=no
while [ $# -gt 0 ]; do
  case $1 in
    --seconds | --wait | --keys) [ $# -ge 2 ] || { echo "$usage" >&2; exit 64; } ;;&
    --seconds) seconds=$2; shift 2 ;;
    --wait) wait=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --pulseaudio) pulse=yes; shift ;;
    --) shift; break ;;
    *) echo "$usage" >&2; exit 64 ;;
  esac
done
[ $# -gt 0 ] || { echo "$usage" >&2; exit 64; }
for number in "$seconds" "$wait"; do
  [[ $number =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "not a number of seconds: $number" >&2; exit 64; }
done

# The Debian packages, as tools/install-build-deps.sh installs the build's.
missing=()
packages=(dosbox nasm xvfb xdotool)
[ "$pulse" = yes ] && packages+=(pulseaudio pulseaudio-utils)
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install as root: apt-get install ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
  fi
  mkdir -p "$root/build"
  log=$root/build/cpu-side-by-side-deps.log
  echo "Installing ${missing[*]} (log: $log)" >&2
  if ! { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
    >"$log" 2>&1 </dev/null; then
    tail -n 20 "$log" >&2
    echo "Installing the packages failed; the whole log is in $log." >&2
    exit 1
  fi
fi

TIPSNAKE_TEST_LIMIT=${TIPSNAKE_TEST_LIMIT:-$(((${seconds%.*} + ${wait%.*}) * 2 + 300))} own_processes
# shellcheck source=../tests/support/x_display.sh
source "$root/tests/support/x_display.sh"
work=$(mktemp -d /tmp/cpu-side-by-side.XXXXXX)
at_end 'rm -rf "$work"'
export XDG_CONFIG_HOME=$work/config  # the game's window settings of the run, not the player's own
started=()
end_started() {
  local pid
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
}
at_end end_started

# A display of its own: start_xvfb picks a number that no server holds and waits until it answers.
start_xvfb "$work/xvfb.log" 1280x1024 || { echo "no X display: $(tail -n 3 "$work/xvfb.log")" >&2; exit 1; }
started+=("$xvfb_pid")
nasm -f bin -o "$work/palrot.com" "$here/dos-anchor/palrot.asm" || exit 1
cat >"$work/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[cpu]
cycles=auto
[autoexec]
mount c "$work"
c:
palrot.com
CONF

ticks_per_second=$(getconf CLK_TCK)
# processor_ticks PID: the user and system time of all its threads, in clock ticks.
processor_ticks() {
  local line
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  line=${line##*) }  # past the command's name, which may hold spaces and brackets
  awk '{ print $12 + $13 }' <<<"$line"
}

# measure LABEL WAIT KEYS COMMAND...: one line, the share of one core and the peak RSS.
measure() {
  local label=$1 settle=$2 key_names=$3 window='' pid key i before after start end peak
  shift 3
  "$@" >"$work/$label.log" 2>&1 </dev/null &
  pid=$!
  started+=("$pid")
  sleep "$settle"
  if [ -n "$key_names" ]; then
    for ((i = 0; i < 100; i++)); do
      window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
      [ -n "$window" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$window" ] || { echo "$label: no window to send the keys to"; return 1; }
    for key in $key_names; do
      xdotool windowfocus --sync "$window" key "$key" 2>/dev/null
      sleep 0.3
    done
  fi
  sleep 1
  before=$(processor_ticks "$pid") || { echo "$label: ended before it was measured:"; tail -n 5 "$work/$label.log"; return 1; }
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(processor_ticks "$pid") || { echo "$label: ended while it was measured:"; tail -n 5 "$work/$label.log"; return 1; }
  end=$(date +%s.%N)
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  awk -v label="$label" -v a="$before" -v b="$after" -v s="$start" -v e="$end" -v hz="$ticks_per_second" -v kb="$peak" \
    'BEGIN { printf "%-8s CPU %6.2f %% of one core   peak RSS %6.1f MB\n", label, 100 * (b - a) / hz / (e - s), kb / 1024 }' |
    tee -a "$work/figures"
}

# DOSBox 0.74's SDL 1.2 now and then fails to open its window; it is started again then.
for _ in 1 2 3; do
  HOME=$work SDL_AUDIODRIVER=dummy measure dosbox 2 "" dosbox -conf "$work/dosbox.conf" && break
done
if [ "$pulse" = yes ]; then
  # shellcheck source=../tests/support/private_pulseaudio.sh
  source "$root/tests/support/private_pulseaudio.sh"
  start_private_pulseaudio "$work/pulse" || { echo "no PulseAudio server: $(tail -n 3 "$work/pulse/pulseaudio.log")" >&2; exit 1; }
  started+=("$pulseaudio_pid")
fi
measure command "$wait" "$keys" "$@" || exit 1
awk '$1 == "dosbox" { d = $3 } $1 == "command" { c = $3 }
  END { if (d > 0) printf "ratio command / dosbox: %.2f\n", c / d }' "$work/figures"

#!/usr/bin/env bash
# kept-runs-cpu.sh [SECONDS]: what keeping the run costs in the main menu. Two games run at once,
# each in a window of its own Xvfb, one keeping its run in a scratch state folder, the other with
# --no-keep; after the intro (a space) each one's user and system time over SECONDS (default 30)
# is read from /proc, so both are measured under the same load. Run from the top folder after a
# build; needs Xvfb and xdotool. Ends what it started.
set -u
seconds=${1:-30}
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/support/x_display.sh
source "$top/tests/support/x_display.sh"
# shellcheck source=../tests/support/own_processes.sh
source "$top/tests/support/own_processes.sh"
own_processes
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
at_end cleanup

# start NAME ARGUMENTS...: a game on a display of its own, the sound card's question answered
# with 0; $game is its process and $display its display.
start() {
  local name=$1
  shift
  start_xvfb "$work/$name-xvfb.log" 1280x1024 || { echo "no display: $(tail -3 "$work/$name-xvfb.log")"; exit 1; }
  pids+=("$xvfb_pid")
  display=$DISPLAY
  (printf '0\n'; sleep $((seconds + 60))) |
    (cd "$top/build/default/game" && XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config-$name SDL_AUDIODRIVER=dummy \
      exec ../bin/tipsnake --console terminal "$@") >"$work/$name.out" 2>&1 &
  game=$!
  pids+=("$game")
  wait_for_game_window "$game" 30 || { echo "$name: no window in 30 s"; exit 1; }
}
start keeping
keeping=$game keeping_display=$display
start unkept --no-keep
unkept=$game unkept_display=$display
sleep 4
DISPLAY=$keeping_display xdotool key space
DISPLAY=$unkept_display xdotool key space
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
k0=$(ticks "$keeping") u0=$(ticks "$unkept")
sleep "$seconds"
k1=$(ticks "$keeping") u1=$(ticks "$unkept")
hz=$(getconf CLK_TCK)
awk -v k=$((k1 - k0)) -v u=$((u1 - u0)) -v s="$seconds" -v hz="$hz" 'BEGIN {
  printf "the menu, %d s at once: keeping its run %.2f %% of a core, --no-keep %.2f %%\n", s, 100 * k / hz / s, 100 * u / hz / s }'
ls "$work/state/tipsnake/sessions/"*.session >/dev/null 2>&1 || echo "the keeping game kept no run"

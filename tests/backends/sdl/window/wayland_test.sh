#!/usr/bin/env bash
# wayland_test.sh TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER WINDOW-SCREEN SCRATCH: the game on a
# Wayland desktop without a graphics processor: weston (its X11 backend, in an Xvfb of its own)
# as the compositor, WAYLAND_DISPLAY set and no SDL_VIDEODRIVER, as a player's session has them.
# The window must open and show the title, take keys (Alt+Enter to full screen, Enter to the
# menu, Escape to the exit screen, a key to the farewell) and the game end with exit code 0.
# Exit code 77: skipped (weston, Xvfb or xdotool missing).
set -uo pipefail
tipsnake=$(readlink -f -- "$1") headless=$(readlink -f -- "$2") data=$(readlink -f -- "$3")
window_screen=$(readlink -f -- "$4")
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../../support/checks.sh
source "$here/../../../support/checks.sh"
# shellcheck source=../../../support/x_display.sh
source "$here/../../../support/x_display.sh"
# shellcheck source=../../../support/own_processes.sh
source "$here/../../../support/own_processes.sh"
own_processes
for tool in weston Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fresh_scratch "$5"
# Each step is traced into the scratch folder, to see where a run that met the test's limit was.
exec 9>"$scratch/trace"
BASH_XTRACEFD=9
set -x

output_window() {  # weston's output window, found again each time (weston may make it anew)
  xdotool search --class 'Weston Compositor' 2>/dev/null | tail -1
}

helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
at_end cleanup

# The screens as the game draws them, to know where the window is.
mkdir -p "$scratch/refs-game" "$scratch/refs" "$scratch/game" "$scratch/run"
chmod 700 "$scratch/run"
for f in zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc; do
  cp "$data/$f" "$scratch/refs-game/"
  cp "$data/$f" "$scratch/game/"
done
"$headless" --folder "$scratch/refs-game" --output "$scratch/refs" "$here/../screens.script" >"$scratch/refs.log" 2>&1
[ -f "$scratch/refs/title.png" ] || { fail "the headless run made no snapshots: $(tail -3 "$scratch/refs.log")"; finish; }

start_xvfb "$scratch/xvfb.log" || { fail "no X display: $(tail -3 "$scratch/xvfb.log")"; finish; }
helpers+=("$xvfb_pid")
export XDG_RUNTIME_DIR=$scratch/run SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$scratch/config  # the window's settings file of the test, never the player's own
export XDG_STATE_HOME=$scratch/state  # the runs the game keeps, never the player's own
unset SDL_VIDEODRIVER
# Under AddressSanitizer the leak check is left to the other tests: SDL's renderer here loads
# Mesa's software driver and unloads it at the exit, so what that driver, libdecor and the
# Wayland library keep cannot be told apart from leaks of ours (the X11 desktop tests and the
# headless ones check the game's own).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
weston --backend=x11-backend.so --socket=wayland-tipsnake --width=960 --height=720 --idle-time=0 \
  >"$scratch/weston.log" 2>&1 &
helpers+=($!)
output=
for i in $(seq 300); do
  output=$(output_window)
  [ -n "$output" ] && [ -S "$scratch/run/wayland-tipsnake" ] && break
  sleep 0.1
done
if [ -z "$output" ] || [ ! -S "$scratch/run/wayland-tipsnake" ]; then
  echo "skipped: weston did not start here: $(tail -3 "$scratch/weston.log")"
  exit 77
fi
export WAYLAND_DISPLAY=wayland-tipsnake

# The answer comes through a pipe kept open until the end, as a terminal's input would be.
mkfifo "$scratch/answer"
(cd "$scratch/game" && exec "$tipsnake" <"$scratch/answer" >"$scratch/stdout" 2>"$scratch/stderr") &
game=$!
helpers+=("$game")
exec 3>"$scratch/answer"
echo 0 >&3

shows() {  # shows SCREEN [window-screen options]: until weston's output shows it
  local screen=$1
  shift
  output=$(output_window)
  [ -n "$output" ] || { echo "weston's output window is gone" >"$scratch/look"; return 1; }
  # The caller's own --timeout, when it gives one, comes last and so counts.
  "$window_screen" --wait "$screen" --timeout 60 "$@" "$output" "$scratch/refs" >"$scratch/look" 2>&1
}
# Keys go in as the X server's own input (weston takes no sent events), to the window under the
# pointer: weston's output, which hands them to the window that has the keyboard, the game's.
key() { xdotool key "$@"; }

# The title in a window on weston's desktop (below its panel, so it fits only roughly).
for i in $(seq 600); do
  grep -q "Loading Data" "$scratch/stdout" 2>/dev/null && break
  sleep 0.1
done
# Weston may make its output window anew, so it is looked for again each second. Under the
# sanitizer on a loaded machine Mesa's software renderer has taken over a minute for the first
# picture, so the limit is four minutes while the game still runs.
# Weston has now and then placed the window at its full size below its panel, cut off at the
# bottom, where no screen can be recognised; after 20 s without the title the window goes to
# full screen, where all of it shows.
shown=0 full_screen=0
title_deadline=$((SECONDS + 240))
while [ "$SECONDS" -lt "$title_deadline" ]; do
  if shows title --timeout 1; then shown=1; break; fi
  kill -0 "$game" 2>/dev/null || { echo "the game ended before the title: $(cat "$scratch/look")" >"$scratch/look"; break; }
  if [ "$full_screen" = 0 ] && [ "$SECONDS" -ge $((title_deadline - 220)) ]; then
    output=$(output_window)
    if [ -n "$output" ] && xdotool mousemove --window "$output" 480 400 2>/dev/null; then
      key alt+Return
      full_screen=1
    fi
  fi
done
if [ "$shown" = 1 ]; then ok "the window opens on weston and shows the title"; else
  output=$(output_window)
  [ -n "$output" ] && import -window "$output" "$scratch/no-title.png" 2>/dev/null
  fail "no title on weston's output ($(cat "$scratch/look"); what it showed: $scratch/no-title.png); standard error: $(cat "$scratch/stderr")"
  finish
fi
# Weston gives the new window the keyboard; full screen puts the picture where window-screen
# reads it.
output=$(output_window)
if [ -z "$output" ] || ! xdotool mousemove --window "$output" 480 400 2>"$scratch/mousemove.err"; then
  fail "the pointer could not be put on weston's output window (gone: weston $(kill -0 "${helpers[1]}" 2>/dev/null && echo runs || echo has ended)): $(cat "$scratch/mousemove.err")"
  finish
fi
[ "$full_screen" = 1 ] || key alt+Return
shows title --settled && key Return && shows menu --white 60 && ok "Enter reaches the menu" || fail "no menu: $(cat "$scratch/look")"
key Escape && shows exit --settled && ok "Escape reaches the exit screen" || fail "no exit screen: $(cat "$scratch/look")"
# A key ends the exit screen's wait; then the wipe, and the farewell on the console. The key is
# pressed again and again until the game has ended, a minute at most.
for i in $(seq 200); do
  kill -0 "$game" 2>/dev/null || break
  key space
  sleep 0.3
done
exec 3>&-
if kill -0 "$game" 2>/dev/null; then
  fail "the game did not end within a minute of keys after the exit screen; standard error: $(cat "$scratch/stderr")"
  kill "$game"
fi
wait "$game"
status=$?
expect "the game ends with exit code 0 (it ended with $status; it said: $(cat "$scratch/stderr"))" test "$status" = 0
expect "the farewell is printed" grep -q "Thanks for playing!" "$scratch/stdout"
finish

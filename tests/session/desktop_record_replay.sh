#!/bin/bash
# Records a session in the window under Xvfb while the machine is loaded, with keys sent at
# awkward moments (during fades, in the name entry, behind the boss key, in the options) and the
# window closed during the exit screen, then replays it on the headless machine and in the window:
# both must end as the recording did. A second window replay is closed early.
# Usage: desktop_record_replay.sh TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER CLOSE-WINDOW.
# Exit code 77: skipped.
set -u
tipsnake=$1 headless=$2 data=$3 close_window=$4
# shellcheck source=../support/x_display.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/x_display.sh"
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, which answers before anything starts on it.
if ! start_xvfb "$work/xvfb.log"; then
  echo "FAIL: no display could be started: $(tail -3 "$work/xvfb.log")"
  exit 1
fi
pids+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$work/config  # the window's settings file of the test, never the player's own
# Under AddressSanitizer: what the system's D-Bus library keeps until the exit is not ours.
printf 'leak:libdbus-1.so\n' >"$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The load: busy processes of our own, ended at the end.
for i in 1 2 3 4; do
  (while :; do :; done) &
  pids+=($!)
done

mkdir "$work/game"
cp "$data"/zuvuri.gfx "$data"/zt22spr.dat "$data"/zlgr2_a1.dat "$data"/ZUVURI.SFX "$data"/zlgr22.doc "$work/game/"
# A table with a row below nothing, so a game without a drink still earns the name entry.
printf '  5.00\r\n  4.50\r\n  4.00\r\n  3.50\r\n  3.00\r\n  2.50\r\n  2.00\r\n  1.50\r\n  1.00\r\n -0.50\r\n' >"$work/game/zlgr22.hip"
for i in $(seq 10); do printf 'Nimbo\r\n' >>"$work/game/zlgr22.hip"; done
cd "$work/game"
printf '2\n' | "$tipsnake" --record "$work/session.txt" >"$work/record.out" 2>&1 &
game=$!
pids+=($game)
window=
for i in $(seq 100); do
  window=$(xdotool search --pid $game 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no game window"; cat "$work/record.out"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null
key() { xdotool key "$1"; sleep "$2"; }

key space 2.6                 # during the intro's fade-in
key Return 1.6                # to the menu
key Return 0.15               # Play
key Right 0.8                 # while the playfield fades in
key Right 0.5                 # the snake starts
key Return 0.5                # the boss key
key x 0.3                     # back to the game
key Down 0.2
key Escape 1.8                # the game ends; the result screen comes
key a 0.1; key b 0.1; key BackSpace 0.1; key c 0.1
key Return 0.9                # the name, then the hall of fame
key Return 1.0                # back to the menu
key Down 0.2; key Return 0.6  # the options
key Down 0.15; key Return 0.15; key Return 0.15; key Up 0.15
key Escape 1.2                # the exit screen
"$close_window" "$window"       # closed while its picture grows
wait $game
recorded=$?
[ "$recorded" = 0 ] || { echo "the recorded run ended with $recorded"; cat "$work/record.out"; exit 1; }
# The keys are sent by the clock: on a very slow machine they may miss the screens they aim at.
# The session is still a recording on a loaded machine, and it must still replay exactly.
played_a_game=yes
grep -q ' game ' "$work/session.txt" || { played_a_game=; echo "note: the keys missed the game on this machine"; }
grep -q ' stop$' "$work/session.txt" || { echo "the session does not end with the closed window"; exit 1; }

cd "$work"
"$headless" --folder "$data" --replay "$work/session.txt" >"$work/replay.out" 2>&1
replayed=$?
cat "$work/replay.out"
[ "$replayed" = 0 ] || { echo "the headless replay ended with $replayed"; exit 1; }
[ -z "$played_a_game" ] || grep -q '^game 1: ' "$work/replay.out" || { echo "the headless replay reports no game"; exit 1; }

# The same in the window, with keys typed meanwhile (they are ignored): it ends where the window
# was closed, as the recording did. The high scores of the game folder stay as they were.
cp "$work/game/zlgr22.hip" "$work/scores-before"
cd "$work/game"
"$tipsnake" --replay "$work/session.txt" </dev/null >"$work/window-replay.out" 2>&1 &
replay=$!
pids+=($replay)
sleep 1.5
for i in $(seq 120); do
  kill -0 $replay 2>/dev/null || break
  xdotool key Escape Right 2>/dev/null
  sleep 0.3
done
wait $replay
shown=$?
[ "$shown" = 0 ] || { echo "the window replay ended with $shown"; cat "$work/window-replay.out"; exit 1; }

# Closing the window stops a replay at once, with exit code 0.
"$tipsnake" --replay "$work/session.txt" </dev/null >"$work/closed-replay.out" 2>&1 &
replay=$!
pids+=($replay)
window=
for i in $(seq 100); do
  window=$(xdotool search --pid $replay 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
sleep 2
"$close_window" "$window"
for i in $(seq 30); do kill -0 $replay 2>/dev/null || break; sleep 0.1; done
kill -0 $replay 2>/dev/null && { echo "closing the window did not stop the replay"; exit 1; }
wait $replay
closed=$?
[ "$closed" = 0 ] || { echo "the closed replay ended with $closed"; cat "$work/closed-replay.out"; exit 1; }
cmp -s "$work/game/zlgr22.hip" "$work/scores-before" || { echo "a window replay changed the high scores"; exit 1; }
echo "recorded, replayed headless and in the window: the same run"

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
# shellcheck source=../support/own_processes.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/own_processes.sh"
own_processes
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
at_end cleanup

# A display of its own, which answers before anything starts on it.
if ! start_xvfb "$work/xvfb.log"; then
  echo "FAIL: no display could be started: $(tail -3 "$work/xvfb.log")"
  exit 1
fi
pids+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$work/config  # the window's settings file of the test, never the player's own
export XDG_STATE_HOME=$work/state  # the runs the game keeps, never the player's own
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
# The window's close: 0, or 3 when the window was gone already (close-window's codes).
close() { "$close_window" "$window" 2>/dev/null; }

printf '2\n' | "$tipsnake" --record "$work/session.txt" >"$work/record.out" 2>&1 &
game=$!
pids+=($game)
wait_for_game_window $game 30
case $? in
  0) ;;
  2) ended_within $game 1 "the recording"; echo "FAIL: the recording ended with $ended before its window showed"; cat "$work/record.out"; exit 1 ;;
  *) echo "FAIL: no game window mapped with the keyboard focus within 30 s"; cat "$work/record.out"; exit 1 ;;
esac
# The pauses are the player's rhythm, not waits: the keys are meant to come at odd moments.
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
close                         # closed while its picture grows
[ $? = 3 ] && echo "note: the window was gone before its close"  # the session's end says how it ended
ended_within $game 60 "the recording after its window's close"
recorded=$ended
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
# How long the session lasts in the window, which replays it at the recorded pace: the virtual
# seconds of the headless replay, in whole seconds.
session_seconds=$(sed -n 's/^\([0-9]*\)\.[0-9]* virtual seconds in .*/\1/p' "$work/replay.out")
[ -n "$session_seconds" ] || { echo "the headless replay gives no length"; exit 1; }
[ -z "$played_a_game" ] || grep -q '^game 1: ' "$work/replay.out" || { echo "the headless replay reports no game"; exit 1; }

# The same in the window, with keys typed meanwhile (they are ignored): it ends where the window
# was closed, as the recording did. The high scores of the game folder stay as they were.
cp "$work/game/zlgr22.hip" "$work/scores-before"
cd "$work/game"
"$tipsnake" --replay "$work/session.txt" </dev/null >"$work/window-replay.out" 2>&1 &
replay=$!
pids+=($replay)
wait_for_game_window $replay 30
[ $? = 1 ] && { echo "FAIL: the window replay's window was not mapped within 30 s"; exit 1; }
# Keys until the replay has ended, for its length and two minutes more at most.
for ((i = 0; i < (session_seconds + 120) * 3; i++)); do
  kill -0 $replay 2>/dev/null || break
  xdotool key Escape Right 2>/dev/null
  sleep 0.3
done
ended_within $replay 1 "the window replay, $session_seconds s long, within two minutes more,"
shown=$ended
[ "$shown" = 0 ] || { echo "the window replay ended with $shown"; cat "$work/window-replay.out"; exit 1; }

# Closing the window stops a replay at once, with exit code 0.
"$tipsnake" --replay "$work/session.txt" </dev/null >"$work/closed-replay.out" 2>&1 &
replay=$!
pids+=($replay)
started=${EPOCHREALTIME/./}
wait_for_game_window $replay 30
case $? in
  0) ;;
  2) ended_within $replay 1 "the replay"; echo "FAIL: the replay ended with $ended before its window showed"; exit 1 ;;
  *) echo "FAIL: the replay's window was not mapped within 30 s"; exit 1 ;;
esac
close
[ $? = 3 ] && { ended_within $replay 1 "the replay"; echo "FAIL: the replay ended with $ended before its window was closed"; exit 1; }
ended_within $replay $((session_seconds + 60)) "the replay after its window's close"
closed=$ended
# A replay that played on would have ended after the session's length, not before.
took=$(((${EPOCHREALTIME/./} - started) / 1000000))
[ "$took" -lt "$session_seconds" ] || { echo "closing the window did not stop the replay: it ran $took s, the session's $session_seconds s"; exit 1; }
[ "$closed" = 0 ] || { echo "the closed replay ended with $closed"; cat "$work/closed-replay.out"; exit 1; }
cmp -s "$work/game/zlgr22.hip" "$work/scores-before" || { echo "a window replay changed the high scores"; exit 1; }
echo "recorded, replayed headless and in the window: the same run"

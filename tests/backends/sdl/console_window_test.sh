#!/usr/bin/env bash
# console_window_test.sh TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER CLOSE-WINDOW WINDOW-SCREEN GOLDEN SCRATCH:
# the game started as a desktop starts it (no terminal, its input the null device), so its text
# console is in its window: the banner and the question there, the answer typed there, the
# menu's Escape to the farewell, which stays until a key; the manual scrolled there and quit;
# the window closed at the question. GOLDEN holds the text screens' golden pictures.
# Exit code 77: skipped (Xvfb, xdotool or setsid missing).
set -uo pipefail
tipsnake=$(readlink -f -- "$1") headless=$(readlink -f -- "$2") data=$(readlink -f -- "$3")
close_window=$(readlink -f -- "$4") window_screen=$(readlink -f -- "$5") golden=$(readlink -f -- "$6")
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../support/checks.sh
source "$here/../../support/checks.sh"
# shellcheck source=../../support/x_display.sh
source "$here/../../support/x_display.sh"
# shellcheck source=../../support/own_processes.sh
source "$here/../../support/own_processes.sh"
own_processes
for tool in Xvfb xdotool setsid; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fresh_scratch "$7"

game=
helpers=()
cleanup() {
  # The game runs in a session of its own: its whole process group goes.
  [ -n "$game" ] && kill -- -"$game" 2>/dev/null
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
at_end cleanup

# The screens to tell apart: the text screens' golden pictures, the graphics and the manual's
# second page as the headless machine draws them.
mkdir -p "$scratch/refs" "$scratch/refs-game" "$scratch/game" "$scratch/snapshots"
for f in zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc; do
  cp "$data/$f" "$scratch/refs-game/"
  cp "$data/$f" "$scratch/game/"
done
cp "$golden/text_banner_and_question.png" "$scratch/refs/question.png"
cp "$golden/text_manual_first_page.png" "$scratch/refs/manual1.png"
cp "$golden/text_farewell.png" "$scratch/refs/farewell.png"
cp "$golden/text_run_time_error.png" "$scratch/refs/runtime_error.png"
"$headless" --folder "$scratch/refs-game" --output "$scratch/snapshots" "$here/screens.script" >"$scratch/refs.log" 2>&1
"$headless" --folder "$scratch/refs-game" --output "$scratch/snapshots" "$here/manual.script" -- /H >>"$scratch/refs.log" 2>&1
for screen in title menu exit manual2; do
  cp "$scratch/snapshots/$screen.png" "$scratch/refs/" 2>/dev/null ||
    { fail "the headless runs made no $screen.png: $(tail -3 "$scratch/refs.log")"; finish; }
done

start_xvfb "$scratch/xvfb.log" || { fail "no X display: $(tail -3 "$scratch/xvfb.log")"; finish; }
helpers+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$scratch/config  # the window's settings file of the test, never the player's own
export XDG_STATE_HOME=$scratch/state  # the runs the game keeps, never the player's own
# Under AddressSanitizer: what the system's D-Bus library keeps until the exit is not ours.
printf 'leak:libdbus-1.so\n' >"$scratch/leaks.supp"
export LSAN_OPTIONS="suppressions=$scratch/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_game() {  # start_game ARGUMENTS...: as a desktop starts it, and waits for its window
  (cd "$scratch/game" && exec setsid "$tipsnake" "$@" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") &
  game=$!
  wait_for_game_window "$game" 30
  case $? in
    0) return 0 ;;
    2) ended_instead "its window showed" ;;
    *) fail "no game window mapped with the keyboard focus within 30 s; standard error: $(cat "$scratch/stderr")"
      stop_game ;;
  esac
  return 1
}
shows() {  # shows SCREEN [window-screen options]: until the window shows it
  local screen=$1 code
  shift
  "$window_screen" --wait "$screen" "$@" --timeout 60 "$window" "$scratch/refs" >"$scratch/look" 2>&1
  code=$?
  # A window gone: the game has ended, and how it ended is what the case sees.
  [ "$code" = 2 ] && ended_instead "its window showed $screen"
  return "$code"
}
close() {  # the window closed, as a window manager's close button does
  "$close_window" "$window" 2>"$scratch/close.err"
  case $? in
    0) ;;
    3) fail "the window was gone before it could be closed" ;;
    *) fail "close-window failed: $(cat "$scratch/close.err")" ;;
  esac
}
key() { xdotool key "$@"; }
stop_game() {  # a game that did not end as it should: its session ends, and the next case starts
  kill -- -"$game" 2>/dev/null
  wait "$game" 2>/dev/null
  game=
}
game_end() {  # waits a minute at most for the game to end: its exit code in $status then
  local i
  [ -n "$game" ] || return 1  # already seen to end
  for i in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && return 1
  wait "$game"
  status=$?
  game=
}
ended_with() {  # ended_with CODE: the game ended by itself within a minute, with that exit code
  [ -n "$game" ] || return 1  # its end was the result already
  game_end || { fail "the game did not end; standard error: $(cat "$scratch/stderr")"; stop_game; return 1; }
  [ "$status" = "$1" ] || { fail "the game ended with $status, not $1; standard error: $(cat "$scratch/stderr")"; return 1; }
  return 0
}
ended_instead() {  # ended_instead WHAT: the game's window went away where WHAT was awaited
  if game_end; then
    fail "the game ended with exit code $status before $1; standard error: $(cat "$scratch/stderr")"
  else
    fail "the game's window went away before $1, and the game did not end"
    stop_game
  fi
}

# From the banner to the farewell, in the window only.
if start_game; then
  if shows question; then ok "the banner and the question are in the window"; else fail "no question: $(cat "$scratch/look")"; fi
  key 2 Return
  if shows title --settled; then ok "2 and Enter typed in the window reach the intro"; else fail "no title: $(cat "$scratch/look")"; fi
  key Return
  shows menu --white 60 || fail "no menu: $(cat "$scratch/look")"
  key Escape
  shows exit --settled || fail "no exit screen: $(cat "$scratch/look")"
  key space
  if shows farewell --timeout 30; then ok "the farewell is shown in the same window"; else fail "no farewell: $(cat "$scratch/look")"; fi
  # It stays: the window still shows it after the program has had the time to end. (A hold, not
  # a wait: that nothing happens can only be seen over a time.)
  sleep 1
  expect "the farewell waits for a key" kill -0 "$game"
  shows farewell --timeout 5 || fail "the farewell went away by itself: $(cat "$scratch/look")"
  key space
  ended_with 0 && ok "a key ends it with exit code 0"
  expect "nothing went to the terminal's output" test ! -s "$scratch/stdout"
fi

# The manual in the window: Down scrolls it, Escape quits with exit code 1.
if start_game /H; then
  if shows manual1; then ok "the manual's first page is in the window"; else fail "no manual: $(cat "$scratch/look")"; fi
  key Down
  if shows manual2; then ok "Down in the window scrolls the manual"; else fail "not scrolled: $(cat "$scratch/look")"; fi
  key Escape
  # The page the player has just left with Escape is not held: the window goes at once.
  ended_with 1 && ok "Escape quits the manual with exit code 1"
fi

# A word that is no number, typed in the window: the run-time error report stays there until a
# key, and the exit code is the error's.
if start_game; then
  shows question || fail "no question: $(cat "$scratch/look")"
  key x Return
  if shows runtime_error; then ok "the report of \"x\" is shown in the window"; else fail "no report: $(cat "$scratch/look")"; fi
  expect "the report waits for a key" kill -0 "$game"
  key space
  ended_with 106 && ok "a key ends it with the error's exit code 106"
fi

# No display at all: the window console says so on standard error and ends with exit code 69.
(cd "$scratch/game" && DISPLAY= WAYLAND_DISPLAY= exec "$tipsnake" --console window </dev/null >"$scratch/stdout" 2>"$scratch/stderr")
status=$?
expect "without a display --console window ends with exit code 69 (got $status)" test "$status" = 69
expect "... and says why" grep -q "^tipsnake: no display for the game window" "$scratch/stderr"

# Started from a terminal with the console in the window, the terminal is left as it is: the
# program writes nothing to it (its standard error aside).
if command -v script >/dev/null; then
  (cd "$scratch/game" && DISPLAY= WAYLAND_DISPLAY= script -qec "$(printf '%q' "$tipsnake") --console window 2>/dev/null" \
    /dev/null >"$scratch/terminal.out" 2>&1)
  expect "with --console window nothing is written to the terminal ($(od -c "$scratch/terminal.out" | head -n 2))" \
    test ! -s "$scratch/terminal.out"
fi

# The window closed at the question: exit code 0.
if start_game; then
  shows question || fail "no question: $(cat "$scratch/look")"
  close
  ended_with 0 && ok "closing the window at the question ends with exit code 0"
fi
# A session recorded with the console in the window (the answer typed there) replays the same,
# headless and in the window.
if start_game --record "$scratch/session.txt"; then
  shows question || fail "no question: $(cat "$scratch/look")"
  key 2 Return
  shows title --settled || fail "no title: $(cat "$scratch/look")"
  close
  ended_with 0 && ok "a session recorded in the window ends with exit code 0 at the window's close"
  "$headless" --folder "$scratch/refs-game" --replay "$scratch/session.txt" >"$scratch/replay.out" 2>&1
  status=$?
  expect "it replays headless to the same end (exit $status: $(tail -n 1 "$scratch/replay.out"))" test "$status" = 0
  if start_game --replay "$scratch/session.txt"; then
    ended_with 0 && ok "it replays in the window, the console there too, to the same end"
  fi
fi
finish

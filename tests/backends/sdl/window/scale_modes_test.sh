#!/usr/bin/env bash
# scale_modes_test.sh TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER CLOSE-WINDOW WINDOW-SCREEN GOLDEN SCRATCH:
# the scaling modes and the settings file in the game's real window under a virtual display.
# Started with --scale integer in a window of a given size, the picture is at its whole multiple;
# F11 switches it to square pixels and does not reach the game (the title still waits for its
# key, the recorded session holds no key); the settings file keeps the mode, not the size the
# command line gave. Started again without options, the mode is back, in the text screen too; F11
# there, a resize and a move are kept; the third start opens where the second left off, and a
# damaged line in the file is named on stderr and does not keep the game from starting.
# Exit code 77: skipped (Xvfb, xdotool or setsid missing).
set -uo pipefail
tipsnake=$(readlink -f -- "$1") headless=$(readlink -f -- "$2") data=$(readlink -f -- "$3")
close_window=$(readlink -f -- "$4") window_screen=$(readlink -f -- "$5") golden=$(readlink -f -- "$6")
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../../support/checks.sh
source "$here/../../../support/checks.sh"
# shellcheck source=../../../support/x_display.sh
source "$here/../../../support/x_display.sh"
# shellcheck source=../../../support/own_processes.sh
source "$here/../../../support/own_processes.sh"
own_processes
for tool in Xvfb xdotool setsid; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fresh_scratch "$7"

game=
helpers=()
cleanup() {
  [ -n "$game" ] && kill -- -"$game" 2>/dev/null
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
at_end cleanup

# The screens to tell apart: the question's golden picture, the title as the headless machine
# draws it.
mkdir -p "$scratch/refs" "$scratch/refs-game" "$scratch/game" "$scratch/snapshots"
for f in zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc; do
  cp "$data/$f" "$scratch/refs-game/"
  cp "$data/$f" "$scratch/game/"
done
cp "$golden/text_banner_and_question.png" "$scratch/refs/question.png"
"$headless" --folder "$scratch/refs-game" --output "$scratch/snapshots" "$here/../screens.script" >"$scratch/refs.log" 2>&1
cp "$scratch/snapshots/title.png" "$scratch/refs/" 2>/dev/null ||
  { fail "the headless run made no title.png: $(tail -3 "$scratch/refs.log")"; finish; }

start_xvfb "$scratch/xvfb.log" || { fail "no X display: $(tail -3 "$scratch/xvfb.log")"; finish; }
helpers+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
# The settings file of these runs, never the player's own.
export XDG_CONFIG_HOME=$scratch/config
export XDG_STATE_HOME=$scratch/state  # the runs the game keeps, never the player's own
settings=$XDG_CONFIG_HOME/tipsnake/settings
printf 'leak:libdbus-1.so\n' >"$scratch/leaks.supp"
export LSAN_OPTIONS="suppressions=$scratch/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_game() {  # start_game ARGUMENTS...: as a desktop starts it, and waits for its window
  (cd "$scratch/game" && exec setsid "$tipsnake" --console window "$@" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") &
  game=$!
  window=
  for i in $(seq 300); do
    window=$(xdotool search --pid "$game" --name '^Tipsnake 2\.2$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { fail "no game window; standard error: $(cat "$scratch/stderr")"; return 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null
  return 0
}
shows() {  # shows SCREEN MODE [window-screen options]: until the window shows it, laid out so
  local screen=$1 mode=$2
  shift 2
  "$window_screen" --wait "$screen" --scale "$mode" "$@" --timeout 60 "$window" "$scratch/refs" >"$scratch/look" 2>&1
}
closed() {  # closed: the close button ends the game with exit code 0 within a minute
  local i status
  "$close_window" "$window"
  for i in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game" 2>/dev/null; then
    fail "the game did not end at the close button; standard error: $(cat "$scratch/stderr")"
    return 1
  fi
  wait "$game"
  status=$?
  game=
  [ "$status" = 0 ] || { fail "the game ended with $status, not 0; standard error: $(cat "$scratch/stderr")"; return 1; }
  return 0
}
geometry_is() {  # geometry_is WIDTH HEIGHT X Y: the window's size and place on the screen
  local g
  g=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | tr '\n' ' ')
  [[ $g == *"X=$3 "*"Y=$4 "*"WIDTH=$1 "*"HEIGHT=$2 "* ]] || { echo "the window is $g" >&2; return 1; }
}

# 1. --scale integer in a window of 1000 x 700: the title at twice 320 x 240, centred.
if start_game --sound-card 0 --scale integer --window 1000x700 --record "$scratch/first.session"; then
  if shows title integer --settled; then ok "--scale integer: the title at a whole multiple, bars around it"
  else fail "no title where integer puts it: $(cat "$scratch/look")"; fi
  "$window_screen" --scale aspect "$window" "$scratch/refs" >"$scratch/look" 2>&1
  expect "the title is not where aspect would put it ($(cat "$scratch/look"))" grep -qx unknown "$scratch/look"
  expect "the window's start is no change: no settings file yet" test ! -e "$settings"
  xdotool key F11
  if shows title square --settled; then ok "F11 switches integer to square"; else fail "no square title: $(cat "$scratch/look")"; fi
  xdotool key F11
  if shows title aspect --settled; then ok "F11 again switches square to aspect, and the title still waits"
  else fail "no aspect title: $(cat "$scratch/look")"; fi
  xdotool key F11 F11
  if shows title square --settled; then ok "F11 twice: integer, then square"; else fail "no square title: $(cat "$scratch/look")"; fi
  closed && ok "the close button ends the first run with 0"
  expect "the settings file keeps the mode the player chose" grep -qx 'scale = square' "$settings"
  expect "and not the window's size the command line gave" bash -c "! grep -q '^window' '$settings'"
  expect "F11 never reached the game's keyboard buffer" bash -c "! grep -q ' key ' '$scratch/first.session'"
  expect "nothing was said on stderr" test ! -s "$scratch/stderr"
fi

# 2. No options: square again, in the text screen too; F11 there, a resize and a move are kept.
if start_game; then
  if shows question square; then ok "without options the mode is back, in the text screen too"
  else fail "no square question: $(cat "$scratch/look")"; fi
  xdotool key F11
  if shows question aspect; then ok "F11 in the text screen switches it to aspect"; else fail "no aspect question: $(cat "$scratch/look")"; fi
  xdotool type 0
  xdotool key Return
  if shows title aspect --settled; then ok "the answer typed after F11 is the answer alone"
  else fail "no title after the answer: $(cat "$scratch/look")"; fi
  xdotool windowsize "$window" 800 600
  xdotool windowmove "$window" 40 30
  for i in $(seq 300); do geometry_is 800 600 40 30 2>/dev/null && break; sleep 0.1; done
  if shows title aspect --settled; then ok "resized and moved, the title fills its new place"
  else fail "no title in the resized window: $(cat "$scratch/look")"; fi
  closed && ok "the close button ends the second run with 0"
  expect "the settings file keeps aspect" grep -qx 'scale = aspect' "$settings"
  expect "the settings file keeps the window's new size" grep -qx 'window = 800x600' "$settings"
  expect "the settings file keeps the window's new place" grep -qx 'position = 40,30' "$settings"
fi

# 3. The window opens where it was left; a damaged line is named and skipped.
printf 'colour = green\n' >>"$settings"
lines=$(wc -l <"$settings")
cp "$settings" "$scratch/settings-before"
if start_game --sound-card 0; then
  if geometry_is 800 600 40 30; then ok "the third start opens the window at 800 x 600 at 40, 30"
  else fail "the window did not open where it was left"; fi
  if shows title aspect --settled; then ok "and shows the title in aspect"; else fail "no title: $(cat "$scratch/look")"; fi
  closed && ok "the close button ends the third run with 0"
  expect "the damaged line is named by file and line" \
    grep -qx "tipsnake: $settings:$lines: unknown setting \"colour\"; the line is ignored" "$scratch/stderr"
  expect "a run without changes leaves the file as it was" cmp -s "$settings" "$scratch/settings-before"
fi
finish

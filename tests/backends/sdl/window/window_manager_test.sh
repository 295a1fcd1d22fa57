#!/usr/bin/env bash
# window_manager_test.sh TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER WINDOW-SCREEN DESKTOP-ENTRY SCRATCH:
# the window on a bare X server and under a window manager (openbox): Alt+Enter fills the screen
# with the picture in 4:3 and black bars, Alt+Enter again gives the window its size back with all
# of the picture in it, a resize is followed; a start in full screen leaves it the same way; on
# screens smaller than the window (320 x 200, 640 x 480) the window fits and shows all of the
# picture; the window carries the snake icon and the desktop entry's StartupWMClass.
# Exit code 77: skipped (Xvfb, xdotool, xwininfo, xprop or openbox missing).
set -uo pipefail
tipsnake=$(readlink -f -- "$1") headless=$(readlink -f -- "$2") data=$(readlink -f -- "$3")
window_screen=$(readlink -f -- "$4") desktop_entry=$(readlink -f -- "$5")
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../../support/checks.sh
source "$here/../../../support/checks.sh"
# shellcheck source=../../../support/x_display.sh
source "$here/../../../support/x_display.sh"
for tool in Xvfb xdotool xwininfo xprop openbox setsid; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fresh_scratch "$6"

game= manager= xvfb_pid=
stop_game() {  # the game runs in a session of its own: its whole process group goes
  if [ -n "$game" ]; then
    kill -- -"$game" 2>/dev/null
    wait "$game" 2>/dev/null
  fi
  game=
}
stop_display() {
  stop_game
  if [ -n "$manager" ]; then kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  manager= xvfb_pid=
}
trap stop_display EXIT

# The screen to look for: the title as the headless machine draws it.
mkdir -p "$scratch/refs-game" "$scratch/game" "$scratch/snapshots" "$scratch/refs"
for f in zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc; do
  cp "$data/$f" "$scratch/refs-game/"
  cp "$data/$f" "$scratch/game/"
done
"$headless" --folder "$scratch/refs-game" --output "$scratch/snapshots" "$here/title.script" >"$scratch/refs.log" 2>&1
cp "$scratch/snapshots/title.png" "$scratch/refs/" 2>/dev/null ||
  { fail "the headless run made no title.png: $(tail -3 "$scratch/refs.log")"; finish; }
export SDL_AUDIODRIVER=dummy
# Under AddressSanitizer: what the system's D-Bus library keeps until the exit is not ours.
printf 'leak:libdbus-1.so\n' >"$scratch/leaks.supp"
export LSAN_OPTIONS="suppressions=$scratch/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_display() {  # start_display SIZE MANAGER: an X server of that screen size, openbox or none on it
  stop_display
  start_xvfb "$scratch/xvfb.log" "$1" || { fail "no X display: $(tail -3 "$scratch/xvfb.log")"; return 1; }
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  [ "$2" = openbox ] || return 0
  openbox --config-file /dev/null >"$scratch/openbox.log" 2>&1 &
  manager=$!
  # A window manager runs once it has taken the root window's children over (openbox names
  # itself in _NET_SUPPORTING_WM_CHECK then).
  local i
  for i in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.1
  done
  fail "openbox did not start: $(tail -3 "$scratch/openbox.log")"
  return 1
}
starts=0
start_game() {  # start_game ARGUMENTS...: as a desktop starts it; waits for its window and the title
  # Each start with a settings folder of its own: what an earlier start kept of its window (a
  # resize, full screen) is not this start's case.
  starts=$((starts + 1))
  mkdir -p "$scratch/config-$starts"
  (cd "$scratch/game" && exec env XDG_CONFIG_HOME="$scratch/config-$starts" XDG_STATE_HOME="$scratch/state" setsid "$tipsnake" --sound-card 0 "$@" </dev/null \
    >"$scratch/stdout" 2>"$scratch/stderr") &
  game=$!
  await_game_window "$game" ||
    { fail "no game window; standard error: $(cat "$scratch/stderr")"; return 1; }
  return 0
}
shows() {  # shows WINDOW WHAT [HOW]: until WINDOW shows the title, black beside it; HOW is
  # --settled (the default: every pixel as drawn) or --coarse (for a window smaller than the
  # picture, which blends its pixels)
  "$window_screen" --wait title "${3:---settled}" --bars --timeout 60 "$1" "$scratch/refs" >"$scratch/look" 2>&1 ||
    { fail "$2: $(cat "$scratch/look")"; return 1; }
  ok "$2"
}
geometry() {  # X Y WIDTH HEIGHT of the game's window on the screen
  xwininfo -id "$window" 2>/dev/null |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print x, y, w, h}'
}
sized() {  # sized WIDTH HEIGHT WHAT: until the game's window has that size
  local i
  for i in $(seq 300); do
    read -r _ _ w h < <(geometry)
    [ "$w $h" = "$1 $2" ] && { ok "$3"; return 0; }
    sleep 0.1
  done
  fail "$3: the window stayed $w x $h, not $1 x $2"
  return 1
}

# Alt+Enter and resizes on a 16:10 screen, with and without a window manager.
for manager_name in none openbox; do
  start_display 1280x800 "$manager_name" || continue
  if start_game --console window; then
    sized 960 720 "$manager_name: the window opens at 960 x 720"
    shows "$window" "$manager_name: the window shows the whole title"
    xdotool key --window "$window" alt+Return
    sized 1280 800 "$manager_name: Alt+Enter gives the window the whole screen"
    shows "$root" "$manager_name: the screen shows the title in 4:3 with black bars beside it"
    xdotool key --window "$window" alt+Return
    sized 960 720 "$manager_name: Alt+Enter again gives the window its size back"
    shows "$window" "$manager_name: ... with all of the title in it"
    xdotool windowsize "$window" 1100 600
    sized 1100 600 "$manager_name: the window is resized to 1100 x 600"
    shows "$window" "$manager_name: the title follows the resize"
    stop_game
  fi
  if start_game --console window --fullscreen; then
    sized 1280 800 "$manager_name: --fullscreen starts on the whole screen"
    shows "$root" "$manager_name: the screen shows the title in 4:3 with black bars beside it"
    xdotool key --window "$window" alt+Return
    sized 960 720 "$manager_name: Alt+Enter leaves the full screen for a window of 960 x 720"
    shows "$window" "$manager_name: ... with all of the title in it"
    stop_game
  fi
done

# Screens smaller than the window, with and without a window manager's frame round it.
for screen in 320x200 640x480; do
  for manager_name in none openbox; do
    start_display "$screen" "$manager_name" || continue
    start_game --console window || continue
    shows "$window" "$screen, $manager_name: the window shows all of the title" --coarse
    read -r x y w h < <(geometry)
    expect "$screen, $manager_name: the window ($w x $h at $x,$y) lies on the screen" \
      test "$x" -ge 0 -a "$y" -ge 0 -a $((x + w)) -le "${screen%x*}" -a $((y + h)) -le "${screen#*x}"
    stop_game
  done
done

# The window's icon and class, as the desktop entry names the class.
start_display 1024x768 none && start_game --console window && {
  class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
  expect "the desktop entry names a class" test -n "$class"
  wm_class=$(xprop -id "$window" WM_CLASS)
  expect "the window's class is the desktop entry's StartupWMClass ($wm_class)" \
    test "$wm_class" = "WM_CLASS(STRING) = \"$class\", \"$class\""
  expect "the window carries the snake icon of 64 x 64" \
    sh -c "xprop -id '$window' _NET_WM_ICON | grep -q 'Icon (64 x 64)'"
  stop_game
}
finish

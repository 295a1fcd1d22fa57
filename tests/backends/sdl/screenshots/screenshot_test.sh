#!/usr/bin/env bash
# screenshot_test.sh TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER WINDOW-SCREEN SCREENSHOT-CHECK GOLDEN SCRATCH:
# F12 in the game's window under Xvfb, the game started as a desktop starts it (the console in
# the window): on the menu and on the farewell's text screen it writes the picture and its
# scaled copy into the pictures folder that xdg-user-dir names, shows the screen as the headless
# machine draws it, says so in the title for a while and gives no key to the game (the recorded
# session has none); a pictures folder that cannot be made is said on standard error and in the
# title, and the game goes on. HOME and XDG_CONFIG_HOME are scratch folders.
# Exit code 77: skipped (Xvfb, xdotool or setsid missing).
set -uo pipefail
tipsnake=$(readlink -f -- "$1") headless=$(readlink -f -- "$2") data=$(readlink -f -- "$3")
window_screen=$(readlink -f -- "$4") check=$(readlink -f -- "$5") golden=$(readlink -f -- "$6")
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../../support/checks.sh
source "$here/../../../support/checks.sh"
# shellcheck source=../../../support/x_display.sh
source "$here/../../../support/x_display.sh"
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
trap cleanup EXIT

mkdir -p "$scratch/refs" "$scratch/refs-game" "$scratch/game"
for f in zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc; do
  cp "$data/$f" "$scratch/refs-game/"
  cp "$data/$f" "$scratch/game/"
done
cp "$golden/text_farewell.png" "$scratch/refs/farewell.png"
"$headless" --folder "$scratch/refs-game" --output "$scratch/snapshots" "$here/../screens.script" >"$scratch/refs.log" 2>&1
for screen in title menu exit; do
  cp "$scratch/snapshots/$screen.png" "$scratch/refs/" 2>/dev/null ||
    { fail "the headless run made no $screen.png: $(tail -3 "$scratch/refs.log")"; finish; }
done

start_xvfb "$scratch/xvfb.log" || { fail "no X display: $(tail -3 "$scratch/xvfb.log")"; finish; }
helpers+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
printf 'leak:libdbus-1.so\n' >"$scratch/leaks.supp"
export LSAN_OPTIONS="suppressions=$scratch/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_game() {  # start_game HOME ARGUMENTS...: as a desktop starts it, and waits for its window
  local home=$1
  shift
  (cd "$scratch/game" && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$scratch/state exec setsid "$tipsnake" --sound-card 0 "$@" \
    </dev/null >"$scratch/stdout" 2>"$scratch/stderr") &
  game=$!
  window=
  for i in $(seq 300); do
    window=$(xdotool search --pid "$game" --name '^Tipsnake 2\.2$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { fail "no game window; standard error: $(cat "$scratch/stderr")"; finish; }
  xdotool windowfocus --sync "$window" 2>/dev/null
}
shows() {  # shows SCREEN [window-screen options]: until the window shows it
  local screen=$1
  shift
  "$window_screen" --wait "$screen" "$@" --timeout 60 "$window" "$scratch/refs" >"$scratch/look" 2>&1 ||
    { fail "waited for the window to show $screen $*; it shows: $(cat "$scratch/look")"; finish; }
}
key() { xdotool key "$@"; }
title_becomes() {  # title_becomes PATTERN: until the window's title matches it (grep -E)
  local i
  for i in $(seq 300); do
    xdotool getwindowname "$window" 2>/dev/null | grep -qE "$1" && return 0
    sleep 0.1
  done
  fail "the title did not become /$1/ (it is \"$(xdotool getwindowname "$window" 2>&1)\")"
  return 1
}
ended_with() {  # ended_with CODE: the game ended by itself within a minute, with that exit code
  local i status
  for i in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && { fail "the game did not end"; return 1; }
  wait "$game"
  status=$?
  game=
  expect "the game ended with exit code $1 (got $status; $(tail -2 "$scratch/stderr"))" test "$status" = "$1"
}
# shot SCREEN [--same-palette]: F12, then two new files in $shots: a picture of SCREEN and its copy
# as large as the window shows it.
shot() {
  local screen=$1 before new i picture geometry
  shift
  before=$(ls "$shots" | wc -l)
  key F12
  for i in $(seq 300); do
    [ "$(ls "$shots" | wc -l)" -ge $((before + 2)) ] && break
    sleep 0.1
  done
  title_becomes '^Tipsnake 2\.2 - screenshot tipsnake-[0-9-]+\.png$' || return
  new=$(ls -t "$shots" | head -2 | sort)
  picture=$(grep -v -- '-scaled\.png$' <<<"$new")
  [ -n "$picture" ] && [ -f "$shots/${picture%.png}-scaled.png" ] ||
    { fail "F12 on the $screen did not write the two files (folder: $(ls "$shots"))"; return; }
  expect "on the $screen it is named by the date and time: $picture" \
    grep -qE '^tipsnake-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}(-[0-9]+)?\.png$' <<<"$picture"
  geometry=$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | cut -d= -f2 | tr '\n' ' ')
  # shellcheck disable=SC2086
  if "$check" "$shots/$picture" "$shots/${picture%.png}-scaled.png" "$scratch/refs/$screen.png" $geometry "$@" \
    >"$scratch/check.out" 2>&1; then
    ok "F12 on the $screen: $(cat "$scratch/check.out")"
  else
    fail "F12 on the $screen: $(cat "$scratch/check.out")"
  fi
}

# The pictures folder named in user-dirs.dirs, as xdg-user-dir answers it (or read here when it
# is not installed).
home=$scratch/home
shots=$home/Shots
mkdir -p "$home/.config" "$shots"
echo 'XDG_PICTURES_DIR="$HOME/Shots"' >"$home/.config/user-dirs.dirs"
start_game "$home" --record "$scratch/session.txt"
shows title --settled
key Return
shows menu --white 60
shot menu
title_becomes '^Tipsnake 2\.2$' && ok "the title is the game's own again after a while"
key Escape
shows exit --settled
key space
shows farewell
shot farewell --same-palette
key space
ended_with 0
expect "F12 gave the game no key (the session's keys: $(awk '$3 == "key" { printf "%s/%s ", $4, $5 }' "$scratch/session.txt"))" \
  test "$(awk '$3 == "key" { printf "%s/%s ", $4, $5 }' "$scratch/session.txt")" = "13/28 27/1 32/57 "
expect "nothing else was written into the home folder" test "$(cd "$home" && find . -type f | sort | tr '\n' ' ')" \
  = "./.config/user-dirs.dirs $(cd "$home" && find ./Shots -type f | sort | tr '\n' ' ')"

# No user-dirs.dirs, and a file where ~/Pictures would be made: the title and standard error say
# that the screenshot failed, and the game goes on.
home=$scratch/home-without-pictures
mkdir -p "$home"
echo "a file" >"$home/Pictures"
start_game "$home"
shows title --settled
key F12
title_becomes '^Tipsnake 2\.2 - the screenshot failed$' && ok "a pictures folder that cannot be made: the title says so"
key Return
shows menu --white 60
key Escape
shows exit --settled
key space
shows farewell
key space
ended_with 0
expect "... and standard error in one line ($(cat "$scratch/stderr"))" \
  test "$(grep -c "^tipsnake: the screenshot was not written: the folder $home/Pictures cannot be made$" "$scratch/stderr")" = 1
finish

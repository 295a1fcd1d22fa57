#!/usr/bin/env bash
# gamepad_test.sh VIRTUAL-GAMEPAD-GAME TIPSNAKE-HEADLESS DATA-FOLDER WINDOW-SCREEN GOLDEN SCRATCH: a
# virtual game controller plays the game in its window under Xvfb: plugged in at the title, its A
# opens the menu; the d-pad, the stick, A and B move through the menu and the options; taken away
# and plugged in again, its Start begins a game that the stick and the d-pad steer and B ends;
# the name entry ends by itself (the game was left with Escape), A leaves the hall of fame, Back
# the menu, A the exit screen and the farewell. GOLDEN holds the text screens' golden pictures. The recorded session holds exactly the keys the controller typed, and replays.
# Exit code 77: skipped (Xvfb, xdotool or setsid missing).
set -uo pipefail
driver=$(readlink -f -- "$1") headless=$(readlink -f -- "$2") data=$(readlink -f -- "$3")
window_screen=$(readlink -f -- "$4") golden=$(readlink -f -- "$5")
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../../support/checks.sh
source "$here/../../../support/checks.sh"
# shellcheck source=../../../support/x_display.sh
source "$here/../../../support/x_display.sh"
for tool in Xvfb xdotool setsid; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fresh_scratch "$6"

game=
helpers=()
cleanup() {
  exec 3>&- 2>/dev/null
  [ -n "$game" ] && kill -- -"$game" 2>/dev/null
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

data_files="zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc"
# A table with a row below nothing, so a game without a drink still earns the name entry.
write_table() {
  printf '  5.00\r\n  4.50\r\n  4.00\r\n  3.50\r\n  3.00\r\n  2.50\r\n  2.00\r\n  1.50\r\n  1.00\r\n -0.50\r\n'
  for i in $(seq 10); do printf 'Nimbo\r\n'; done
}
mkdir -p "$scratch/refs" "$scratch/refs-game" "$scratch/game"
for f in $data_files; do cp "$data/$f" "$scratch/refs-game/"; cp "$data/$f" "$scratch/game/"; done
write_table >"$scratch/refs-game/zlgr22.hip"
write_table >"$scratch/game/zlgr22.hip"
"$headless" --folder "$scratch/refs-game" --output "$scratch/refs" "$here/../screens.script" >"$scratch/refs.log" 2>&1
cp "$golden/text_farewell.png" "$scratch/refs/farewell.png"
for s in title menu options playfield halloffame exit; do
  [ -f "$scratch/refs/$s.png" ] || { fail "the headless run made no $s.png: $(tail -3 "$scratch/refs.log")"; finish; }
done

start_xvfb "$scratch/xvfb.log" || { fail "no X display: $(tail -3 "$scratch/xvfb.log")"; finish; }
helpers+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
printf 'leak:libdbus-1.so\n' >"$scratch/leaks.supp"
export LSAN_OPTIONS="suppressions=$scratch/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mkfifo "$scratch/commands"
(cd "$scratch/game" && exec setsid "$driver" "$scratch/session.txt" <"$scratch/commands" >"$scratch/answers" \
  2>"$scratch/stderr") &
game=$!
exec 3>"$scratch/commands"
window=
for i in $(seq 300); do
  window=$(xdotool search --pid "$game" --name '^Tipsnake 2\.2$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { fail "no game window; standard error: $(cat "$scratch/stderr")"; finish; }
xdotool windowfocus --sync "$window" 2>/dev/null

shows() {  # shows SCREEN [window-screen options]: until the window shows it
  local screen=$1
  shift
  "$window_screen" --wait "$screen" "$@" --timeout 60 "$window" "$scratch/refs" >"$scratch/look" 2>&1 ||
    { fail "waited for the window to show $screen $*; it shows: $(cat "$scratch/look")"; finish; }
}
answered=0
pad() {  # pad COMMAND...: each to the controller, and its answer awaited
  local command answer
  for command in "$@"; do
    echo "$command" >&3
    answered=$((answered + 1))
    for i in $(seq 600); do
      [ "$(wc -l <"$scratch/answers")" -ge "$answered" ] && break
      sleep 0.05
    done
    answer=$(sed -n "${answered}p" "$scratch/answers")
    [ "$answer" = ok ] || { fail "the controller's \"$command\" was answered \"$answer\""; finish; }
  done
}

shows title --settled
pad attach "tap a"
shows menu --white 60
ok "plugged in while the game runs, A is Enter"
pad "tap down"
shows menu --white 61
pad "tap a"
shows options --settled
pad "tap b"
shows menu --white 61
pad "push up"
shows menu --white 60
ok "the d-pad and the stick move through the menu, A opens and B leaves"
pad detach attach "tap start"
shows playfield --settled
ok "taken away and plugged in again, Start is Enter"
pad "push right" "tap up" "push left" "tap b"
shows halloffame --settled
ok "the stick and the d-pad steer the game, and B ends it"
pad "tap a"
shows menu --white 60
pad "tap back"
shows exit --settled
pad "tap a"
shows farewell
pad "tap a"
for i in $(seq 600); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
exec 3>&-
wait "$game"
status=$?
game=
expect "the farewell is left with A and the game ends with exit code 0 (got $status; $(tail -2 "$scratch/stderr"))" \
  test "$status" = 0

# The keys the session holds are those the controller typed, in order, and only those (the one
# that leaves the farewell comes after the program's end, as in any recording).
keys=$(awk '$3 == "key" { printf "%s/%s ", $4, $5 }' "$scratch/session.txt")
expected="13/28 0/80 13/28 27/1 0/72 13/28 0/77 0/72 0/75 27/1 13/28 27/1 13/28 "
expect "the session recorded the controller's presses as keys ($keys)" test "$keys" = "$expected"
(cd "$scratch" && "$headless" --folder "$scratch/refs-game" --replay "$scratch/session.txt" >"$scratch/replay.out" 2>&1)
replayed=$?
expect "the session replays on the headless machine (exit code $replayed: $(tail -2 "$scratch/replay.out"))" \
  test "$replayed" = 0
finish

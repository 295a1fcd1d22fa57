#!/bin/bash
# The desktop game keeps its runs: a run in the window ended by closing it is kept in the state
# folder and replays headless to the same end; a run killed mid-game is completed by the next
# run and replays too; --no-keep keeps nothing; a folder that cannot be written leaves the
# game as it is and says so in one line at the end.
# The kept runs are sent with tipsnake-hall to a hall the test starts, accepted and marked sent;
# with the hall stopped, a send fails with one line and the run stays kept.
# Usage: desktop_kept_runs.sh TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER CLOSE-WINDOW TIPSNAKE-HALL.
# Exit code 77: skipped.
set -u
tipsnake=$1 headless=$2 data=$3 close_window=$4 hall=$5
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
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
at_end cleanup
fail() { echo "FAIL: $*"; exit 1; }

start_xvfb "$work/xvfb.log" || fail "no display could be started: $(tail -3 "$work/xvfb.log")"
pids+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$work/config
export XDG_STATE_HOME=$work/state
kept=$XDG_STATE_HOME/tipsnake/sessions
printf 'leak:libdbus-1.so\n' >"$work/leaks.supp"
# (print_suppressions=0: the sanitizer's note of what it left out is no word of the game's on stderr.)
export LSAN_OPTIONS="suppressions=$work/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir "$work/game"
cp "$data"/zuvuri.gfx "$data"/zt22spr.dat "$data"/zlgr2_a1.dat "$data"/ZUVURI.SFX "$data"/zlgr22.doc "$work/game/"
cd "$work/game"

# start NAME ARGUMENTS...: starts the game, answering the sound card's question, and waits for
# its window; the game is $game, its output $work/NAME.out and .err.
start() {
  local name=$1
  shift
  printf '2\n' | "$tipsnake" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  game=$!
  pids+=("$game")
  wait_for_game_window "$game" 30 || fail "$name: no game window within 30 s: $(cat "$work/$name.err")"
}
kept_files() { (cd "$kept" 2>/dev/null && ls -- *.session 2>/dev/null); }
# file_of RUN: the kept file of the run RUN now (it is renamed for its best Hard game).
file_of() { kept_files | grep -E "^$1[._]" | head -1; }
# pressing_until RUN PATTERN SECONDS: presses Enter (through the intro and the menu into a game)
# until the file of RUN has a line matching PATTERN: on a loaded machine a key may come before
# the screen that takes it.
pressing_until() {
  local i
  for ((i = 0; i < $3 * 2; i++)); do
    grep -qE "$2" "$kept/$(file_of "$1")" 2>/dev/null && return 0
    xdotool key Return
    sleep 0.5
  done
  fail "the run $1 has no line matching $2 within $3 s"
}
closed() {  # closes the window and waits for the game to end with 0
  "$close_window" "$window" 2>/dev/null
  ended_within "$game" 60 "$1 after its window's close"
  [ "$ended" = 0 ] || fail "$1 ended with $ended: $(cat "$work/$1.err")"
}
pattern='^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}(-[0-9]+)?(_hard-[-0-9.e+]+)?\.session$'
# replays FILE: the headless replay ends as the session says
replays() {
  "$headless" --folder "$data" --replay "$1" >"$work/replay.out" 2>&1
  local code=$? recorded
  recorded=$(awk '$1 == "end" { print $4 }' "$1")
  [ "$code" = "$recorded" ] || fail "the replay of $1 ended with $code, the session says $recorded: $(cat "$work/replay.out")"
}

# A run with a few keys, ended by closing the window.
start closed
xdotool key space; sleep 1.5
xdotool key Return; sleep 0.5
xdotool key Down; sleep 0.3
closed closed
first=$(kept_files)
[ "$(echo "$first" | wc -w)" = 1 ] || fail "one run should be kept, the folder has: $(ls -la "$kept" 2>&1)"
[[ $first =~ $pattern ]] || fail "the kept run's name $first is not a run's"
grep -q ' stop$' "$kept/$first" || fail "the kept run does not end with the closed window"
grep -q "^end " "$kept/$first" || fail "the kept run has no end line"
[ -s "$work/closed.err" ] && fail "the run said something on stderr: $(cat "$work/closed.err")"
replays "$kept/$first"

# A run killed in the middle of a game: its file is unfinished, and the next run completes it.
start killed
killed=$(kept_files | grep -vxF "$first")
killed=${killed%.session}
killed=${killed%%_hard-*}
[ -n "$killed" ] || fail "the run being played has no file"
pressing_until "$killed" ' game | frame 280 ' 60
kill -9 "$game"
wait "$game" 2>/dev/null
grep -q "^end " "$kept/$(file_of "$killed")" && fail "the killed run's file has an end line"
start next
closed next
[ "$(kept_files | wc -l)" = 3 ] || fail "three runs should be kept: $(kept_files | tr '\n' ' ')"
grep -q "^end " "$kept/$(file_of "$killed")" || fail "the killed run was not completed by the next run"
grep -q ' stop$' "$kept/$(file_of "$killed")" || fail "the killed run does not end as a closed window"
for run in $(kept_files); do
  replays "$kept/$run"
done

# The kept runs sent to a hall the test starts: run 1 is accepted and marked sent; with the hall
# stopped, sending run 2 fails with one line and the run stays kept, unsent.
"$hall" serve --listen 127.0.0.1:0 --database "sqlite:$work/hall.sqlite" --data "$data" >"$work/hall.out" 2>&1 &
hall_pid=$!
pids+=("$hall_pid")
for ((i = 0; i < 600; i++)); do
  grep -q 'listening on' "$work/hall.out" && break
  kill -0 "$hall_pid" 2>/dev/null || fail "the hall did not start: $(cat "$work/hall.out")"
  sleep 0.1
done
url=$(sed -n 's|^tipsnake-hall: listening on \(http://[^ ]*\)/$|\1|p' "$work/hall.out")
[ -n "$url" ] || fail "the hall never said where it listens: $(cat "$work/hall.out")"
"$hall" send 1 --to "$url" >"$work/send.out" 2>&1 || fail "run 1 was not accepted: $(cat "$work/send.out")"
grep -q '^accepted' "$work/send.out" || fail "the send does not say accepted: $(cat "$work/send.out")"
"$hall" runs >"$work/runs.out" 2>&1
grep -qE '^ *1\. .*[^t] sent' "$work/runs.out" || fail "run 1 is not listed as sent: $(cat "$work/runs.out")"
kill "$hall_pid"
wait "$hall_pid" 2>/dev/null
"$hall" send 2 --to "$url" >"$work/unsent.out" 2>&1
code=$?
[ "$code" = 2 ] || fail "sending to a stopped hall ended with $code: $(cat "$work/unsent.out")"
[ "$(grep -c '^tipsnake-hall: cannot reach the hall at' "$work/unsent.out")" = 1 ] ||
  fail "sending to a stopped hall should say so in one line: $(cat "$work/unsent.out")"
"$hall" runs >"$work/runs.out" 2>&1
grep -qE '^ *2\. .*not sent' "$work/runs.out" || fail "run 2 is not kept unsent: $(cat "$work/runs.out")"

# --no-keep keeps nothing.
start unkept --no-keep
closed unkept
[ "$(kept_files | wc -l)" = 3 ] || fail "--no-keep kept a run: $(kept_files | tr '\n' ' ')"

# A kept-runs folder that cannot be made: the game plays as ever and says so once at the end.
mkdir "$work/blocked"
echo "a file in the way" >"$work/blocked/tipsnake"
XDG_STATE_HOME=$work/blocked start blocked
closed blocked
said="tipsnake: the run was not kept: cannot write $work/blocked/tipsnake/sessions: Not a directory"
[ "$(cat "$work/blocked.err")" = "$said" ] || fail "stderr should be the one line \"$said\", it is: $(cat "$work/blocked.err")"
echo "kept, completed after a kill, replayed, sent and refused by a stopped hall; --no-keep and a blocked folder keep nothing"

#!/usr/bin/env bash
# measure-desktop.sh: the desktop backend's figures, each printed with what produced it.
#   bench/measure-desktop.sh [BUILD_DIR]   (default: build/default; build it first)
# Needs Xvfb and xdotool; the CPU figures use bench/cpu-side-by-side.sh (or $CPU_SIDE_BY_SIDE),
# which installs DOSBox from Debian when it is missing. The game's own screens
# run on the data set the build writes into BUILD_DIR/game.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
side_by_side=${CPU_SIDE_BY_SIDE:-$root/bench/cpu-side-by-side.sh}
bench=$build/bin
game=$build/bin/tipsnake
game_data=$build/game

# What it starts is ended at its end, and what is left is named (the tests' own kit); an hour at most.
# shellcheck source=../tests/support/own_processes.sh
source "$root/tests/support/own_processes.sh"
TIPSNAKE_TEST_LIMIT=${TIPSNAKE_TEST_LIMIT:-3600} own_processes
# shellcheck source=../tests/support/x_display.sh
source "$root/tests/support/x_display.sh"
data=$(mktemp -d)
at_end 'rm -rf "$data"'
export XDG_CONFIG_HOME=$data/config  # the game's window settings of the runs, not the player's own
had_display=${DISPLAY+yes} outer_display=${DISPLAY-}
start_xvfb "$data/xvfb.log" 1280x1024 || { echo "no X display: $(tail -3 "$data/xvfb.log")"; exit 1; }
at_end 'kill $xvfb_pid 2>/dev/null'
display=$DISPLAY  # given to the figures in a window only
if [ -n "$had_display" ]; then DISPLAY=$outer_display; else unset DISPLAY; fi

echo "== (a) retrace rate, 30 s each"
"$bench/tipsnake-bench-retrace" --seconds 30
DISPLAY=$display "$bench/tipsnake-bench-retrace" --seconds 30 --window

echo "== (b) CPU in the window under Xvfb"
"$side_by_side" --seconds 20 -- "$bench/tipsnake-bench-loop" --palette
"$side_by_side" --seconds 20 -- "$bench/tipsnake-bench-loop" --still | grep -v '^dosbox\|^ratio'

echo "== (c) start to banner"
touch "$data/zuvuri.gfx" "$data/zt22spr.dat" "$data/zlgr2_a1.dat"
(cd "$data" && "$bench/tipsnake-bench-start" --runs 50 "$game")

echo "== (d) one full-frame present"
"$bench/tipsnake-bench-present" --benchmark_min_time=0.5 2>/dev/null | grep -E '^(Sharp|PreScaled)'
for size in "960 720" "1280 960"; do
  DISPLAY=$display "$bench/tipsnake-bench-present-window" surface $size 1000
  DISPLAY=$display "$bench/tipsnake-bench-present-window" texture $size 300
done

echo "== (e) CPU of the real menu and of a real game in the window, next to DOSBox"
printf '0\n' >"$data/no-sound.txt"  # the answer to the sound card's question
"$side_by_side" --seconds 20 --wait 8 --keys space -- sh -c "cd '$game_data' && exec '$game' <'$data/no-sound.txt'"
"$side_by_side" --seconds 20 -- sh -c "cd '$game_data' && exec '$bench/tipsnake-bench-loop' --game"

echo "== (f) key to screen in a real game, 200 turns"
(cd "$game_data" && DISPLAY=$display "$bench/tipsnake-bench-key-to-screen" --turns 200)

echo "== (g) one line or one frame per retrace: the exit screen's wipe, the result screen's orbit"
(cd "$game_data" && DISPLAY=$display "$bench/tipsnake-bench-pacing" --exit | grep '^exit')
(cd "$game_data" && DISPLAY=$display "$bench/tipsnake-bench-pacing" --result 10 | grep '^result')

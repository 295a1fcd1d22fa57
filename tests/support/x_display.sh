# Sourced by the tests that need an X server of their own.
#
# start_xvfb LOG [WIDTHxHEIGHT]: starts Xvfb (its screen 1024x768 when not given) at a display number that no other server holds and waits until it
# answers; then DISPLAY names it and $xvfb_pid is its process. Returns 1 when none could be
# started (its last words are in LOG). Xvfb takes the number's lock file before it listens, so
# the display is ours once the lock names our server. (Letting Xvfb pick a free number itself
# is not safe when several start at once: one that gives a number up can remove the socket of
# the server that kept it.)
start_xvfb() {
  local log=$1 size=${2:-1024x768} attempt n pid i
  for attempt in $(seq 30); do
    n=$((1000 + RANDOM % 9000))
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
    # -noreset: a server resets when its last client leaves, and a game connecting meanwhile
    # finds no display; the looks of xdotool before the game's window opens would do that.
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >"$log" 2>&1 &
    pid=$!
    for i in $(seq 300); do
      kill -0 "$pid" 2>/dev/null || break  # the number was taken after all: another one
      if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$pid" ] &&
        DISPLAY=:$n xdotool getdisplaygeometry >/dev/null 2>&1; then
        xvfb_pid=$pid
        export DISPLAY=:$n
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  return 1
}

# wait_for_game_window PID [SECONDS]: waits until process PID's game window ("Tipsnake 2.2") is
# there and mapped, and has the keyboard focus that the keys sent with `xdotool key` go to; then
# $window is its id. Returns 1 when SECONDS (30 when not given) passed first, 2 when the process
# ended first: then there is no window to wait for, and how the process ended is the result.
wait_for_game_window() {
  local pid=$1 limit=${2:-30} i
  window=
  for ((i = 0; i < limit * 10; i++)); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Tipsnake 2\.2$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || return 2
    sleep 0.1
  done
  [ -n "$window" ] || return 1
  for ((; i < limit * 10; i++)); do
    xdotool windowfocus "$window" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 2
    sleep 0.1
  done
  return 1
}

# await_game_window PID: as wait_for_game_window, with its 30 s; 1 when no window came.
await_game_window() {
  wait_for_game_window "$1" 30
}

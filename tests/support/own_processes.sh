# Sourced by the test scripts that start helper processes (X servers, a compositor, tmux servers,
# sound servers, busy loops, the game): whatever the script started is ended when the script
# ends, however it ends, and what was left running fails the test by its name.
#
#   own_processes          before anything is started
#   at_end COMMAND         the script's own clean-up, run at the exit (the latest given first)
#
# Sourcing this marks the script's environment (TIPSNAKE_TEST_MARKS), so every process started
# from it carries the mark, also one that left the script's tree (a tmux server, anything
# orphaned) or began a session of its own (setsid). CTest starts a test in CTest's own process
# group and session, shared by all the tests that run at once, so neither tells a test's
# processes apart; the mark does. A command run under `env -i` is handed the mark by hand
# (own_mark_setting); what it starts counts anyway while its parent runs.
#
# It traps EXIT, INT, TERM and HUP. At the exit it runs the at_end commands, then waits up to
# TIPSNAKE_TEST_GRACE seconds (10 when unset) until nothing of the test's runs any more; each
# process still there is named ("FAIL: left running by the test: PID (parent PID) ARGUMENTS"),
# killed, and the exit code made 1.
#
# A watchdog ends the script with SIGTERM when it has run TIPSNAKE_TEST_LIMIT seconds (600 when
# unset; CTest's test properties set it below the test's timeout): CTest ends a test at its
# timeout with SIGKILL, no trap runs then, and a process that left the test's tree survives it.
# The watchdog first says what the test's processes were doing, which tells what was awaited.

# The mark goes into the environment the script starts with: the script is started again with it,
# in the same process (exec; the script has started nothing yet when it sources this). A child
# the script forks shows the environment the script started with until it starts its own
# program (bash puts what it exports into a child's environment only at the exec), so without
# this an orphan that has not got that far yet would carry no mark and not be found.
if [ "${TIPSNAKE_TEST_MARKED_SCRIPT-}" != "$$" ]; then
  export TIPSNAKE_TEST_MARKED_SCRIPT=$$
  export TIPSNAKE_TEST_MARKS="${TIPSNAKE_TEST_MARKS:+$TIPSNAKE_TEST_MARKS }tipsnake-test-$$-$SRANDOM"
  exec "$BASH" "$0" "$@"
fi
own_processes_mark=${TIPSNAKE_TEST_MARKS##* }
own_processes_cleanups=()
own_processes_watchdog=

at_end() { own_processes_cleanups=("$1" "${own_processes_cleanups[@]}"); }

# The NAME=VALUE that carries the mark, for a command line that starts with `env -i`.
# ended_within PID SECONDS WHAT: waits until process PID (a child of the script) has ended; its
# exit code in $ended. When it has not ended by then, the script fails.
ended_within() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && { echo "FAIL: $3 did not end within $2 s"; exit 1; }
  wait "$1"
  ended=$?
}

own_mark_setting() { printf 'TIPSNAKE_TEST_MARKS=%s' "$TIPSNAKE_TEST_MARKS"; }

# own_processes_list: the test's processes, a process id a line: those with the mark, those below
# the script, and their descendants, but not the script, the shell that asks and those between,
# nor the watchdog.
own_processes_list() {
  local file p line state ppid q
  local -A parent=() marked=()
  for file in $(grep -lsz -e "^TIPSNAKE_TEST_MARKS=\(.* \)\?$own_processes_mark\( .*\)\?\$" /proc/[0-9]*/environ); do
    p=${file#/proc/}
    marked[${p%/environ}]=1
  done
  for file in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$file" || continue
    p=${file#/proc/}
    p=${p%/stat}
    line=${line##*) }  # past the command's name, which may hold spaces and brackets
    state=${line%% *}
    line=${line#* }
    ppid=${line%% *}
    [ "$state" = Z ] || parent[$p]=$ppid
  done
  # The shell that asks, and the shells between it and the script (command substitutions).
  local -A asking=([$$]=1)
  for ((q = BASHPID; q > 1 && ${#asking[@]} < 100; q = ${parent[$q]:-0})); do asking[$q]=1; done
  for p in "${!parent[@]}"; do
    [ -n "${asking[$p]-}" ] || [ "$p" = "$own_processes_watchdog" ] && continue
    q=$p
    while [ -n "$q" ] && [ "$q" != 0 ] && [ "$q" != 1 ]; do
      [ "$q" = "$own_processes_watchdog" ] && break
      # Marked, or below the script itself.
      if [ -n "${marked[$q]-}" ] || [ "$q" = "$$" ]; then
        echo "$p"
        break
      fi
      q=${parent[$q]-}
    done
  done
}

own_processes_parent() {  # own_processes_parent PID: its parent's process id
  local line
  read -r line 2>/dev/null </proc/"$1"/stat || return 1
  line=${line##*) }
  line=${line#* }
  echo "${line%% *}"
}

own_processes_describe() {  # own_processes_describe PID: its id, its parent's and its command line
  local args
  args=$(tr '\0' ' ' 2>/dev/null </proc/"$1"/cmdline)
  printf '%s (parent %s) %s' "$1" "$(own_processes_parent "$1")" "${args% }"
}

# At the exit. Its variables are named so as not to hide the script's own from the clean-ups.
own_processes_end() {
  local own_status=$? own_left own_p own_i
  trap - EXIT
  # The watchdog still watches the clean-up: its TERM interrupts what the clean-up waits for.
  trap 'echo "FAIL: the clean-up was still running at the test'"'"'s limit" >&2' INT TERM HUP
  for own_p in "${own_processes_cleanups[@]}"; do eval "$own_p"; done
  if [ -n "$own_processes_watchdog" ]; then
    kill "$own_processes_watchdog" 2>/dev/null
    own_processes_watchdog=
  fi
  for own_i in $(seq $((${TIPSNAKE_TEST_GRACE:-10} * 10))); do
    own_left=$(own_processes_list)
    [ -z "$own_left" ] && break
    sleep 0.1
  done
  if [ -n "$own_left" ]; then
    for own_p in $own_left; do echo "FAIL: left running by the test: $(own_processes_describe "$own_p")" >&2; done
    disown -a  # no notice of each job killed
    # shellcheck disable=SC2086  # one process id a word
    kill -KILL $own_left 2>/dev/null
    for own_i in $(seq 100); do
      [ -z "$(own_processes_list)" ] && break
      sleep 0.1
    done
    own_status=1
  fi
  exit "$own_status"
}

own_processes_signalled() {  # own_processes_signalled NAME NUMBER
  echo "FAIL: the test was ended by SIG$1" >&2
  exit $((128 + $2))
}

own_processes() {
  local limit=${TIPSNAKE_TEST_LIMIT:-600} script=$$
  trap own_processes_end EXIT
  trap 'own_processes_signalled INT 2' INT
  trap 'own_processes_signalled TERM 15' TERM
  trap 'own_processes_signalled HUP 1' HUP
  # The watchdog leaves the script's tree (so a plain `wait` in the script does not wait for it)
  # and waits in a read that no one answers, without a child of its own.
  own_processes_watchdog=$(
    (
      trap - EXIT INT TERM HUP
      own_processes_watchdog=$BASHPID
      read -r -t "$limit" <> <(:)
      kill -0 "$script" 2>/dev/null || exit 0
      echo "FAIL: the test ran into its limit of $limit s; its processes were:" >&2
      for p in $(own_processes_list); do echo "  $(own_processes_describe "$p")" >&2; done
      # The script and the command it waits for: its trap runs once that has ended.
      kill -TERM "$script" 2>/dev/null
      for p in $(own_processes_list); do
        [ "$(own_processes_parent "$p")" = "$script" ] && kill -TERM "$p" 2>/dev/null
      done
    ) >/dev/null &
    echo $!
  )
}

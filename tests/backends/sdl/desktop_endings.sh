#!/bin/bash
# The game in its real window under a virtual display (Xvfb) and on a real terminal (a tmux pane),
# ended in every way a desktop ends a program:
#   close    the window closed on every screen (and the terminal closed at the port question)
#   display  the display server gone under the running game
#   sound    no sound output, or one that goes away during the game
#   signals  Ctrl+C on the terminal, SIGTERM and SIGHUP, in the text dialogue, the manual and the
#            window's screens
# Each case plays in its own folder with its own display and terminal, all cases of a group at
# once. Keys are sent only when the window shows the screen they are meant for: window-screen
# compares the window with snapshots of the screens that tipsnake-headless takes first
# (screens.script). After each run the case checks the exit code, standard error, the terminal
# (stty settings as before, cursor shown, whole screen scrolling, the next line in the default
# colours) and the high-score file.
# Usage: desktop_endings.sh GROUP TIPSNAKE TIPSNAKE-HEADLESS DATA-FOLDER CLOSE-WINDOW WINDOW-SCREEN
# Exit code 77: skipped.
set -u
group=$1 tipsnake=$2 headless=$3 data=$4 close_window=$5 window_screen=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/x_display.sh
source "$here/../../support/x_display.sh"
# shellcheck source=../../support/own_processes.sh
source "$here/../../support/own_processes.sh"
own_processes
for tool in Xvfb xdotool tmux stty; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
  for c in "$work"/cases/*; do
    [ -S "$c/tmux.sock" ] && tmux -S "$c/tmux.sock" kill-server 2>/dev/null
    for pidfile in "$c"/*.pid; do [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null; done
  done
  wait 2>/dev/null
  rm -rf "$work"
}
at_end cleanup

data_files="zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc"
# A table with a row below nothing, so a game without a drink still earns the name entry.
write_table() {
  printf '  5.00\r\n  4.50\r\n  4.00\r\n  3.50\r\n  3.00\r\n  2.50\r\n  2.00\r\n  1.50\r\n  1.00\r\n -0.50\r\n'
  for i in $(seq 10); do printf 'Nimbo\r\n'; done
}

# The screens as the game draws them, to tell them apart in the window.
mkdir -p "$work/refs-game" "$work/refs" "$work/cases"
for f in $data_files; do cp "$data/$f" "$work/refs-game/"; done
write_table >"$work/refs-game/zlgr22.hip"
"$headless" --folder "$work/refs-game" --output "$work/refs" "$here/screens.script" >"$work/refs.log" 2>&1
for s in logo title menu options info playfield boss result halloffame exit; do
  [ -f "$work/refs/$s.png" ] || { echo "the headless run made no snapshot of $s"; cat "$work/refs.log"; exit 1; }
done

# ---- one case: its folder, display and terminal ----
# Each runs in a subshell of its own: c, window and DISPLAY are its own there.

fail() {
  echo "FAIL: $*" >"$c/result"
  exit 1
}

new_case() {  # new_case NAME: the folder with the data files and the table
  c=$work/cases/$1
  mkdir -p "$c/game"
  for f in $data_files; do cp "$data/$f" "$c/game/"; done
  write_table >"$c/game/zlgr22.hip"
  cp "$c/game/zlgr22.hip" "$c/scores-before"
}

# A display of its own (tests/support/x_display.sh).
start_display() {
  start_xvfb "$c/xvfb.log" || fail "no display could be started: $(tail -3 "$c/xvfb.log")"
  echo "$xvfb_pid" >"$c/xvfb.pid"
}

stop_display() {
  kill "$(cat "$c/xvfb.pid")" 2>/dev/null
  rm -f "$c/xvfb.pid"
}

# Runs a program, notes its process id in $GAME_PID and how it ended ("exit N" or "signal N") in
# $GAME_STATUS, as its parent shell sees it; it outlives the Ctrl+C and the hangup that are meant
# for the program. (Perl is part of every Debian system.)
waiter='my $pid = fork; die "fork: $!" unless defined $pid;
if ($pid == 0) { exec { $ARGV[0] } @ARGV; exit 127 }
$SIG{INT} = $SIG{HUP} = "IGNORE";
open(my $p, ">", $ENV{GAME_PID}) or die "$ENV{GAME_PID}: $!";
print $p "$pid\n";
close $p;
waitpid($pid, 0);
my $s = $?;
open(my $f, ">", $ENV{GAME_STATUS}) or die "$ENV{GAME_STATUS}: $!";
print $f (($s & 127) ? "signal " . ($s & 127) : "exit " . ($s >> 8)), "\n";
close $f;'

# The size of the terminal the game runs on (a case may set its own before start_game).
pane_columns=100 pane_rows=30
# start_game [NAME=VALUE...] [-- ARGUMENTS...]: the game in a tmux pane of its own terminal server,
# from a runner that keeps the terminal's settings before and after it, how it ended and its
# standard error, and then prints a line as the shell's prompt would. The runner outlives a
# hangup of the pane (its trap), so how the game ended is kept even when the terminal is closed
# under it.
start_game() {
  local exports=""
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    exports+="export $(printf '%q' "$1")"$'\n'
    shift
  done
  [ $# -gt 0 ] && shift
  {
    echo '#!/bin/bash'
    echo 'trap : HUP INT'
    printf 'export DISPLAY=%q SDL_AUDIODRIVER=dummy GAME_STATUS=%q GAME_PID=%q\n' "$DISPLAY" "$c/status" "$c/game-pid"
    # The window's settings file of the case, never the player's own.
    printf 'export XDG_CONFIG_HOME=%q\n' "$c/config"
    printf 'export XDG_STATE_HOME=%q\n' "$c/state"  # the runs the game keeps
    # Under AddressSanitizer: what the system's D-Bus library keeps until the exit is not ours.
    printf 'export LSAN_OPTIONS=%q\n' "suppressions=$c/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    printf '%s' "$exports"
    printf 'cd %q\n' "$c/game"
    printf 'stty -g >%q\n' "$c/stty-before"
    printf 'perl -e %q %q' "$waiter" "$tipsnake"
    printf ' %q' "$@"
    printf ' 2>%q\n' "$c/stderr"
    printf 'stty -g >%q 2>/dev/null\n' "$c/stty-after"
    # As an interactive shell does, a fresh line after a program that Ctrl+C ended.
    printf '[ "$(cat %q)" = "signal 2" ] && echo\n' "$c/status"
    echo 'echo "the shell again"'
    # The pane's shell then waits as a prompt would, reading the terminal, and so ends with it
    # (a sleep in its place outlived the terminal closed under it); its pid file lets the
    # clean-up end it too.
    printf 'echo $$ >%q\n' "$c/runner.pid"
    echo 'exec cat >/dev/null'
  } >"$c/run.sh"
  chmod +x "$c/run.sh"
  printf 'leak:libdbus-1.so\n' >"$c/leaks.supp"
  tmux -S "$c/tmux.sock" new-session -d -x "$pane_columns" -y "$pane_rows" "$c/run.sh" || fail "tmux did not start"
}

game_pid() { cat "$c/game-pid" 2>/dev/null; }

# How the game ended, once it has (within a minute), for a case whose window went away under it.
how_it_ended() {
  local i
  for i in $(seq 600); do
    [ -s "$c/status" ] && break
    sleep 0.1
  done
  if [ -s "$c/status" ]; then
    echo "the game ended with $(cat "$c/status"); standard error: $(cat "$c/stderr" 2>/dev/null)"
  else
    echo "the game still runs"
  fi
}

wait_for_text() {  # wait_for_text TEXT: until the terminal shows TEXT
  for i in $(seq 300); do
    tmux -S "$c/tmux.sock" capture-pane -p 2>/dev/null | grep -qF "$1" && return 0
    sleep 0.1
  done
  fail "the terminal never showed \"$1\": $(tmux -S "$c/tmux.sock" capture-pane -p | grep -v '^$' | tail -3)"
}

type_line() { tmux -S "$c/tmux.sock" send-keys -l "$1" && tmux -S "$c/tmux.sock" send-keys Enter; }

await_game_pid() {  # the game's process id in $pid, once the runner has noted it
  local i
  for i in $(seq 300); do
    pid=$(game_pid)
    [ -n "$pid" ] && return 0
    sleep 0.1
  done
  fail "the game was not started in the terminal: $(tmux -S "$c/tmux.sock" capture-pane -p | grep -v '^$' | tail -3)"
}

find_window() {  # the game's window, mapped and with the keyboard focus
  local pid
  await_game_pid
  wait_for_game_window "$pid" 30
  case $? in
    0) ;;
    2) fail "the game's window never showed: $(how_it_ended)" ;;
    *) fail "no game window mapped with the keyboard focus on $DISPLAY within 30 s (Xvfb $(kill -0 "$(cat "$c/xvfb.pid")" 2>/dev/null && echo running || echo gone)); standard error: $(cat "$c/stderr" 2>/dev/null)" ;;
  esac
}

shows() {  # shows SCREEN [window-screen options]: waits until the window shows it
  local screen=$1 code
  shift
  "$window_screen" --wait "$screen" "$@" --timeout 60 "$window" "$work/refs" >"$c/look" 2>&1
  code=$?
  case $code in
    0) ;;
    2) fail "the window went away while it was awaited to show $screen $*: $(how_it_ended)" ;;
    *) fail "waited for the window to show $screen $*; it shows: $(cat "$c/look")" ;;
  esac
}

key() { xdotool key "$@"; }

# The roads to the screens, each from the start: the port question answered with 2 (sound).
to_title() {
  wait_for_text "Choose :"
  type_line 2
  find_window
  shows title --settled
}
to_menu() { to_title; key Return; shows menu --white 60; }
to_game() { to_menu; key Return; shows playfield --settled; key Right; shows playfield --moving; }
to_name_entry() { to_game; shows result --white 68; }  # the banner's last part lit: the entry runs
to_menu_entry() {  # to_menu_entry N: the menu with entry N selected
  to_menu
  local n
  for n in $(seq 2 "$1"); do key Down; shows menu --white $((59 + n)); done
}

ended() {  # ended HOW: the game ended so ("exit N", "signal N") within a minute
  for i in $(seq 600); do
    [ -s "$c/status" ] && break
    sleep 0.1
  done
  [ -s "$c/status" ] || fail "the game did not end (it hangs)"
  local how
  how=$(cat "$c/status")
  [ "$how" = "$1" ] || fail "the game ended with $how, expected $1; standard error: $(cat "$c/stderr")"
}

terminal_restored() {
  for i in $(seq 300); do
    [ -s "$c/stty-after" ] && break
    sleep 0.1
  done
  [ -s "$c/stty-after" ] || fail "the runner did not note the terminal's settings after the game within 30 s"
  cmp -s "$c/stty-before" "$c/stty-after" ||
    fail "the terminal's settings changed: $(cat "$c/stty-before") before, $(cat "$c/stty-after" 2>/dev/null) after"
  wait_for_text "the shell again"
  local state
  state=$(tmux -S "$c/tmux.sock" display -p '#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower} #{alternate_on}')
  [ "$state" = "1 0 $((pane_rows - 1)) 0" ] ||
    fail "the terminal is not itself again (cursor shown, scroll region, alternate screen: $state, expected 1 0 $((pane_rows - 1)) 0)"
  # The runner's own line, read alone with its attributes: no colour left over from the game.
  local row
  row=$(tmux -S "$c/tmux.sock" capture-pane -p | grep -n '^the shell again$' | cut -d: -f1)
  local line
  line=$(tmux -S "$c/tmux.sock" capture-pane -e -p -S $((row - 1)) -E $((row - 1)))
  [ "$line" = "the shell again" ] ||
    fail "the shell's next line shows in the game's colours: $(printf '%q' "$line") (row $row of: $(tmux -S "$c/tmux.sock" capture-pane -e -p | cat -v))"
}

scores_unchanged() {
  cmp -s "$c/game/zlgr22.hip" "$c/scores-before" || fail "the high-score file changed: $(od -c "$c/game/zlgr22.hip" | head -5)"
  [ ! -e "$c/game/zlgr22.tmp" ] || fail "a half-written high-score file was left beside the table"
}

# The table with the new row "Ab" at the place of its promille (0.00, or more when the snake
# happened to drink on its way to the wall): the other rows are the old ones in their order, the
# lowest pushed out, every line ending in CR LF.
scores_with_ab() {
  local file=$c/game/zlgr22.hip
  [ ! -e "$c/game/zlgr22.tmp" ] || fail "a half-written high-score file was left beside the table"
  [ "$(wc -l <"$file")" = 20 ] && [ "$(grep -c $'\r$' "$file")" = 20 ] && [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "the high-score file is not twenty CR LF lines: $(od -c "$file" | head -5)"
  local rows
  rows=$(tr -d '\r' <"$file" | awk '{ line[NR] = $0 } END { for (i = 1; i <= 10; i++) print line[i] "|" line[i + 10] }')
  local others
  others=$(printf '%s\n' "$rows" | grep -v '|Ab      $')
  [ "$(printf '%s\n' "$rows" | grep -c '|Ab      $')" = 1 ] || fail "the new row is not in the table once: $rows"
  [ "$others" = "$(write_table | tr -d '\r' | awk '{ line[NR] = $0 } END { for (i = 1; i <= 9; i++) print line[i] "|" line[i + 10] }')" ] ||
    fail "the other rows are not the old ones in their order: $rows"
  printf '%s\n' "$rows" | awk -F'|' '$1 !~ /^ *-?[0-9]+\.[0-9][0-9]$/ || (NR > 1 && $1 + 0 > last) { exit 1 } { last = $1 + 0 }' ||
    fail "the promilles are not in order: $rows"
}

stderr_is() {  # stderr_is TEXT: standard error is exactly TEXT ("" for nothing)
  local said
  said=$(cat "$c/stderr")
  [ "$said" = "$1" ] || fail "standard error: $(printf '%q' "$said"), expected $(printf '%q' "$1")"
}

close() {  # the window closed, as a window manager's close button does
  "$close_window" "$window" 2>"$c/close.err"
  case $? in
    0) ;;
    3) fail "the window was gone before it could be closed: $(how_it_ended)" ;;
    *) fail "close-window failed: $(cat "$c/close.err")" ;;
  esac
}

passed() { echo "ok: $*" >"$c/result"; }

# ---- the cases ----

# The window closed on each screen: the program ends at once with exit code 0, as after the exit
# screen; a name half typed is not written, a name entered is.
close_case() {  # close_case NAME ROAD SCORES-CHECK [CLOSE]: CLOSE (close when not given) on ROAD's screen
  new_case "close-$1"
  start_display
  start_game
  $2
  ${4:-close}
  ended "exit 0"
  stderr_is ""
  terminal_restored
  $3
  passed "window closed: exit code 0, terminal restored, table whole"
}
# The logo lasts about 2.6 s, less than finding the window and starting to look at it may take on
# a busy machine: the window is looked for from before it opens, by one look that is ready first
# and closes it in the look that sees the logo.
road_logo() {
  wait_for_text "Choose :"
  local pid i
  await_game_pid
  "$window_screen" --wait logo --close --timeout 60 --pid "$pid" "$work/refs" >"$c/look" 2>&1 &
  echo $! >"$c/look.pid"
  for i in $(seq 600); do
    grep -qx looking "$c/look" && break
    kill -0 "$(cat "$c/look.pid")" 2>/dev/null || break
    sleep 0.1
  done
  grep -qx looking "$c/look" || fail "window-screen did not start to look for the window within a minute: $(cat "$c/look")"
  type_line 2
}
closed_on_logo() {  # the look started on the road closes the window when it sees the logo
  wait "$(cat "$c/look.pid")"
  local code=$?
  rm -f "$c/look.pid"
  case $code in
    0) ;;
    2) fail "the window went away while it was awaited to show logo: $(how_it_ended)" ;;
    *) fail "waited for the window to show logo; it shows: $(tail -1 "$c/look")" ;;
  esac
}
road_game() { to_game; }
# The key that starts the game and an Enter behind it: the first tick reads both and the Enter
# shows the work screen, however soon the snake would hit the wall.
road_boss() { to_menu; key Return; shows playfield --settled; key Right Return; shows boss --settled; }
road_name_entry() { to_name_entry; key A; }
road_hall_of_fame() { to_name_entry; key A b Return; shows halloffame --settled; }
road_options() { to_menu_entry 2; key Return; shows options --settled; }
road_info() { to_menu_entry 3; key Return; shows info --settled; }
road_exit() { to_menu; key Escape; shows exit --settled; }

# The way out through the exit screen on terminals of 25 and 40 rows: the farewell's three lines
# on rows 1 to 3, its empty row 4, and the shell's next line (the runner's, where a prompt would
# stand) right below on row 5, nothing scrolled away.
farewell_case() {  # farewell_case ROWS
  new_case "farewell-$1-rows"
  pane_columns=80 pane_rows=$1
  start_display
  start_game
  road_exit
  key space
  ended "exit 0"
  stderr_is ""
  terminal_restored
  local shown expected
  shown=$(tmux -S "$c/tmux.sock" capture-pane -p | head -6)
  expected=$(printf '%s\n' "Quorndelvik's Tipsnake 2.2" "Thanks for playing!" "Type tipsnake /H to read the manual." "" \
    "the shell again" "")
  [ "$shown" = "$expected" ] || fail "the terminal's first rows are not the farewell and the shell's line: $(printf '%q' "$shown")"
  scores_unchanged
  passed "the farewell on rows 1 to 3 of $1, the shell's line on row 5"
}

# The terminal closed while the game asks for the sound card: the read finds the input ended,
# which ends the program with run-time error 100 as any input that ends before an answer does.
# (Our runner does not pass the hangup on, as an interactive shell would: see the signals.)
close_terminal_at_port_question() {
  new_case close-terminal-port-question
  start_display
  start_game
  wait_for_text "Choose :"
  tmux -S "$c/tmux.sock" kill-pane
  ended "exit 100"
  stderr_is ""
  scores_unchanged
  passed "terminal closed at the port question: input ended, exit code 100, table untouched"
}

# The display server ends under the game: the program ends at once, the terminal is restored
# and the table is whole; what Xlib says about the broken connection is the only message. Xlib
# words it by the errno it finds then: EPIPE (a write met the closed connection) gives the broken
# connection, any other a fatal IO error with that errno (seen in 1 case of 6 on a loaded
# machine, errno 11 left by a read that had found nothing).
xlib_connection_broken() {  # xlib_connection_broken DISPLAY: standard error is Xlib's report
  local said
  said=$(cat "$c/stderr")
  [ "$said" = "X connection to $1 broken (explicit kill or server shutdown)."$'\r' ] && return 0
  [[ $said =~ ^'XIO:  fatal IO error '[0-9]+' ('[^$'\r\n']*') on X server "'"$1"$'"\r\n      after '[0-9]+' requests ('[0-9]+' known processed) with '[0-9]+' events remaining.'$'\r'$ ]] ||
    fail "standard error is not Xlib's report of the broken connection: $(printf '%q' "$said")"
}
display_lost_case() {  # display_lost_case NAME ROAD SCORES-CHECK
  new_case "display-$1"
  start_display
  start_game
  $2
  local display=$DISPLAY
  stop_display
  ended "exit 1"
  xlib_connection_broken "$display"
  terminal_restored
  $3
  passed "display lost: exit code 1 with Xlib's line, terminal restored, table whole"
}

# A whole session with sound chosen: a game to the hall of fame, then the exit screen, the normal
# end; the game plays the same whether the speakers work or not.
whole_session() {
  to_name_entry
  name_entry_to_the_end
}
# From the name entry: "Ab" typed, the hall of fame, the menu, the exit screen, the end.
name_entry_to_the_end() {
  key A b Return
  shows halloffame --settled
  key Return
  shows menu --white 60
  key Escape
  shows exit --settled
  key Return
}

sound_case() {  # sound_case NAME EXPECTED-STDERR NAME=VALUE...: SDL_AUDIODRIVER and the like
  local name=$1 said=$2
  shift 2
  new_case "sound-$name"
  start_display
  start_game "$@"
  whole_session
  ended "exit 0"
  stderr_is "$said"
  terminal_restored
  scores_with_ab
  passed "sound $name: played through, exit code 0, ${said:-nothing said}"
}

# The speakers go away during the game: the disk driver writes into a pipe whose reader ends
# once the game runs; the first write that fails loses the device.
sound_lost_during_game() {
  new_case sound-lost-during-game
  mkfifo "$c/speaker"
  # The reader holds the pipe open so the device opens; it is ended under the running game.
  sh -c 'exec cat "$1" >/dev/null' sh "$c/speaker" &
  echo $! >"$c/reader.pid"
  start_display
  start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$c/speaker" SDL_DISKAUDIODELAY=5
  to_game
  kill "$(cat "$c/reader.pid")"
  rm -f "$c/reader.pid"
  shows result --white 68
  name_entry_to_the_end
  ended "exit 0"
  stderr_is "tipsnake: the sound output went away during the game, so the sound card played on unheard"
  terminal_restored
  scores_with_ab
  passed "sound lost during the game: played on, exit code 0, one line"
}

# A signal from the terminal or from kill: the program restores the terminal and then ends by
# that signal, as a program without a handler would (the shell shows 128 + its number), and the
# table is whole.
signal_case() {  # signal_case NAME ROAD SIGNAL NUMBER [-- ARGUMENTS]
  local name=$1 road=$2 signal=$3 number=$4
  shift 4
  new_case "signal-$name"
  start_display
  start_game "$@"
  $road
  if [ "$signal" = ctrl-c ]; then
    tmux -S "$c/tmux.sock" send-keys C-c
  else
    local pid
    pid=$(game_pid)
    [ -n "$pid" ] || fail "no game process"
    kill -s "$signal" "$pid"
  fi
  ended "signal $number"
  stderr_is ""
  terminal_restored
  scores_unchanged
  passed "$signal: ended by signal $number (the shell shows $((128 + number))), terminal restored, table untouched"
}
road_port_question() { wait_for_text "Choose :"; }
road_manual() {  # the manual's first page, once the terminal reads keys raw
  wait_for_text "T I P S N A K E   2.2"
  local tty
  tty=$(tmux -S "$c/tmux.sock" display -p '#{pane_tty}')
  for i in $(seq 300); do
    stty -F "$tty" -a 2>/dev/null | grep -qw -- -icanon && return 0
    sleep 0.1
  done
  fail "the manual never read keys raw"
}
road_menu() { to_menu; }

# The terminal closed during a game: the shell that started the game passes the hangup on to it,
# which ends it (129); the table is whole.
hangup_by_closing_terminal() {
  new_case signal-terminal-closed-in-game
  start_display
  start_game
  to_game
  local pid
  pid=$(game_pid)
  [ -n "$pid" ] || fail "no game process"
  tmux -S "$c/tmux.sock" kill-pane
  kill -HUP "$pid"
  ended "signal 1"
  stderr_is ""
  scores_unchanged
  passed "terminal closed during a game: ended by signal 1, table untouched"
}

cases=()
case $group in
  close)
    cases=("close_case logo road_logo scores_unchanged closed_on_logo"
      "close_case title to_title scores_unchanged"
      "close_case menu to_menu scores_unchanged"
      "close_case game road_game scores_unchanged"
      "close_case boss-key road_boss scores_unchanged"
      "close_case name-entry road_name_entry scores_unchanged"
      "close_case hall-of-fame road_hall_of_fame scores_with_ab"
      "close_case options road_options scores_unchanged"
      "close_case info road_info scores_unchanged"
      "close_case exit-screen road_exit scores_unchanged"
      "close_terminal_at_port_question"
      "farewell_case 25"
      "farewell_case 40")
    ;;
  display)
    cases=("display_lost_case game road_game scores_unchanged"
      "display_lost_case hall-of-fame road_hall_of_fame scores_with_ab")
    ;;
  sound)
    cases=("sound_case missing-driver 'tipsnake: no sound output was found, so the sound card played unheard' SDL_AUDIODRIVER=no-such-driver"
      "sound_case unwritable-file 'tipsnake: no sound output was found, so the sound card played unheard' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent/folder/speaker.raw"
      "sound_case dummy-driver '' SDL_AUDIODRIVER=dummy"
      "sound_lost_during_game")
    ;;
  signals)
    cases=("signal_case ctrl-c-port-question road_port_question ctrl-c 2"
      "signal_case ctrl-c-manual road_manual ctrl-c 2 -- /H"
      "signal_case ctrl-c-menu road_menu ctrl-c 2"
      "signal_case term-port-question road_port_question TERM 15"
      "signal_case term-game road_game TERM 15"
      "signal_case hup-manual road_manual HUP 1 -- /H"
      "signal_case hup-name-entry to_name_entry HUP 1"
      "hangup_by_closing_terminal")
    ;;
  *) echo "unknown group $group"; exit 2 ;;
esac

pids=()
for i in "${!cases[@]}"; do
  (eval "${cases[$i]}") &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

failed=0
for c in "$work"/cases/*; do
  result=$(cat "$c/result" 2>/dev/null || echo "FAIL: ended without a result")
  printf '%-40s %s\n' "$(basename "$c")" "$result"
  case $result in ok:*) ;; *) failed=1 ;; esac
done
count=$(ls "$work/cases" | wc -l)
[ "$count" = "${#cases[@]}" ] || { echo "only $count of ${#cases[@]} cases ran"; failed=1; }
exit $failed

#!/usr/bin/env bash
# The real program on what it may be started from: no terminal at all (input from a file,
# output into a file), input that ends or is closed at each wait for typing or keys, closed
# output, and, in tmux, terminals smaller than the 80 by 25 console and resized while it runs.
#
#   terminal_test.sh CASE TIPSNAKE TIPSNAKE_HEADLESS GAME_DIR SCRATCH_DIR
#
# The tmux cases exit 77 (skipped) where tmux is not installed.
set -uo pipefail

case_name=$1
tipsnake=$(readlink -f -- "$2")
headless=$(readlink -f -- "$3")
game=$(readlink -f -- "$4")
# shellcheck source=../../support/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../support/checks.sh"
# shellcheck source=../../support/own_processes.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../support/own_processes.sh"
own_processes
fresh_scratch "$5"
same_text() {  # same_text WHAT EXPECTED_FILE GOT_FILE
  if diff -u -- "$2" "$3" >"$scratch/diff" 2>&1; then
    ok "$1"
  else
    fail "$1"
    cat -- "$scratch/diff" >&2
  fi
}

# A game folder of its own (the game writes its high-score table there), no display for a
# window, and no sound driver asked for.
folder=$scratch/game
mkdir -p -- "$folder"
cp -- "$game"/zuvuri.gfx "$game"/zt22spr.dat "$game"/zlgr2_a1.dat "$game"/ZUVURI.SFX "$game"/zlgr22.doc "$folder/"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$scratch/config  # the window's settings file of the test, never the player's own
export XDG_STATE_HOME=$scratch/state  # the runs the game keeps, never the player's own

# run NAME ARGUMENTS... : runs the game in its folder with the redirections in $input (a shell
# text), standard output into NAME.out and standard error into NAME.err; its exit code in $code.
run() {
  local name=$1
  shift
  (cd "$folder" && eval "timeout 60 \"\$tipsnake\" \"\$@\" $input" >"$scratch/$name.out" 2>"$scratch/$name.err")
  code=$?
}

# The page the manual shows after the keys of a headless script (a line per key step).
expected_page() {  # expected_page FILE KEY...
  local file=$1 script=$scratch/page.script t=100
  shift
  : >"$script"
  for key in "$@"; do
    echo "$t key $key" >>"$script"
    t=$((t + 100))
  done
  echo "$t console $file" >>"$script"
  echo "$((t + 100)) end" >>"$script"
  "$headless" --folder "$folder" "$script" -- /H >/dev/null 2>&1
}

banner_and_menu() {
  printf '%s\n' "Loading Quorndelvik's Tipsnake 2.2" "This version relased 05.10.1996" \
    "Give parameter /H to view documents!!!" "" "" "Select base I/O address of Sound Blaster card:" \
    "  0 - NO SOUND" "  1 - 210" "  2 - 220" "  3 - 230" "  4 - 240" "  5 - 250" "  6 - 260"
}

case $case_name in
  not_a_terminal)
    # Input from a file, output into a file: the dialogue as plain text, without escape codes.
    printf '7\n  0  and the rest\n' >"$scratch/answers"
    input='<"$scratch/answers"'
    run dialogue
    expect "the dialogue: exit code 69 at the window (got $code)" test "$code" -eq 69
    { banner_and_menu; printf '%s\n' "Choose :    7" "              0  and the rest" "" "Loading Data:" \
      "Sprites........OK" "Sound FX........OK"; } >"$scratch/dialogue.expected"
    same_text "the dialogue is the console's text, the answers at column 13" "$scratch/dialogue.expected" "$scratch/dialogue.out"
    expect "the dialogue has no escape code" test "$(tr -dc '\033' <"$scratch/dialogue.out" | wc -c)" -eq 0
    expect "standard error says why it ends" grep -qx "tipsnake: no display for the game window (.*)" "$scratch/dialogue.err"

    # The manual: every page as it is drawn, each on fresh lines; the last one as the console has it.
    printf '\033[B\033[BP\033OA\033' >"$scratch/keys"
    input='<"$scratch/keys"'
    run manual /H
    expect "the manual: Escape at the end of the input ends it with exit code 1 (got $code)" test "$code" -eq 1
    expect "the manual has no escape code" test "$(tr -dc '\033' <"$scratch/manual.out" | wc -c)" -eq 0
    expect "the manual shows eight pages (one at the start, one per code: an arrow gives two)" \
      test "$(grep -c "Document viewer" "$scratch/manual.out")" -eq 8
    expected_page "$scratch/manual.expected" down down P up
    tail -n 25 "$scratch/manual.out" >"$scratch/manual.last"
    same_text "the last page is the console's, its 25 rows ending in a line end" "$scratch/manual.expected" "$scratch/manual.last"
    expect "standard error is empty" test ! -s "$scratch/manual.err"
    ;;

  closed_input)
    # Input that ends (empty, cut off after answers, closed) at the port question and in the
    # manual: the program ends at once with run-time error 100, the console's report at its
    # cursor, and nothing on standard error.
    printf '7\n8' >"$scratch/two-answers"
    printf '\033[B\033[B' >"$scratch/two-keys"
    # name | arguments | redirection | last line of the output
    rows=(
      "port, empty input|--console terminal|</dev/null|Choose :    Runtime error 100 at ReadNumber."
      "port, closed input|--console terminal|0<&-|Choose :    Runtime error 100 at ReadNumber."
      "port, input ends after two answers||<\"\$scratch/two-answers\"|            Runtime error 100 at ReadNumber."
      "manual, empty input|--console terminal /H|</dev/null|untime error 100 at GetKey."
      "manual, closed input|--console terminal /H|0<&-|untime error 100 at GetKey."
      "manual, input ends after two keys|/H|<\"\$scratch/two-keys\"|untime error 100 at GetKey."
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r name arguments input last <<<"$row"
      # shellcheck disable=SC2086  # the arguments are split into words
      run case $arguments
      expect "$name: exit code 100 (got $code)" test "$code" -eq 100
      expect "$name: ends with \"$last\"" test "$(tail -n 1 "$scratch/case.out")" = "$last"
      expect "$name: the output ends with a line end" test "$(tail -c 1 "$scratch/case.out" | od -An -c | tr -d ' ')" = '\n'
      expect "$name: standard error is empty" test ! -s "$scratch/case.err"
    done
    # The manual's banner fills row 25 to column 79: the report starts in column 80 and wraps.
    expect "manual: the report follows the banner in column 80" \
      test "$(tail -n 2 "$scratch/case.out" | head -n 1)" = " Tipsnake 2.2 - Document viewer                      Cursors to move, ESC quitsR"

    # Closed output and error streams: the game runs as with them pointed at /dev/null, and its
    # high-score file is made as usual (no console text in it).
    printf '0\n' >"$scratch/answer0"
    input='<"$scratch/answer0" 1>&- 2>&-'
    rm -f -- "$folder/zlgr22.hip"
    run closed_output
    expect "closed output: exit code 69 at the window (got $code)" test "$code" -eq 69
    mv -- "$folder/zlgr22.hip" "$scratch/closed.hip"
    input='<"$scratch/answer0"'
    run open_output
    expect "closed output: the high-score file is the one a normal start makes" cmp -s -- "$scratch/closed.hip" "$folder/zlgr22.hip"
    ;;

  small_terminal | quit_while_small | closed_input_on_terminal | suspend_and_resume)
    command -v tmux >/dev/null || { echo "skipped: tmux is not installed"; exit 77; }
    # A tmux server of this test's own, without the user's settings.
    sockets=$(mktemp -d /tmp/tipsnake-tmux.XXXXXX)
    tmux_() { tmux -S "$sockets/socket" -f /dev/null "$@"; }
    at_end 'tmux_ kill-server 2>/dev/null; rm -rf -- "$sockets"'
    screen() { tmux_ capture-pane -p -t test; }
    # Waits until the screen shows a line matching the pattern (at most 30 s).
    wait_for() {
      local i
      for ((i = 0; i < 300; i++)); do
        screen | grep -qE -- "$1" && return 0
        sleep 0.1
      done
      fail "the screen never showed \"$1\"; it shows:"
      screen >&2
      return 1
    }
    # The 25 rows of the console as the terminal shows them.
    console_rows() { screen | head -n 25; }
    # Waits until the console's rows are the expected page (at most 30 s) and compares them.
    same_page() {  # same_page WHAT EXPECTED_FILE
      local i got=$scratch/page.got
      for ((i = 0; i < 300; i++)); do
        console_rows >"$got"
        cmp -s -- "$2" "$got" && break
        sleep 0.1
      done
      same_text "$1" "$2" "$got"
    }
    # What the shell in the pane ran: the terminal's settings before and after, the exit code;
    # then it reads the terminal as a prompt would, until the terminal is closed.
    start() {  # start COLUMNS ROWS REDIRECTION ARGUMENTS...
      local columns=$1 rows=$2 redirection=$3
      shift 3
      cat >"$scratch/pane.sh" <<EOF
cd "$folder" || exit 1
stty -g >"$scratch/stty.before"
"$tipsnake" $* $redirection
echo "exit code \$?"
stty -g >"$scratch/stty.after"
printf 'shell goes on\n'
exec cat >/dev/null
EOF
      tmux_ new-session -d -s test -x "$columns" -y "$rows" "bash $scratch/pane.sh"
    }
    terminal_restored() {
      wait_for "^shell goes on" || return 1
      expect "the terminal's settings are as before" cmp -s -- "$scratch/stty.before" "$scratch/stty.after"
      local state
      state=$(tmux_ display -p -t test '#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower} #{pane_height}')
      read -r cursor upper lower height <<<"$state"
      expect "the cursor is shown" test "$cursor" = 1
      expect "the whole screen scrolls again ($upper..$lower of $height rows)" test "$upper" = 0 -a "$lower" = $((height - 1))
    }
    notice_rows() {  # notice_rows COLUMNS ROWS: the screen with the notice alone
      local columns=$1 rows=$2 text=$scratch/notice.expected r
      : >"$text"
      for ((r = 1; r <= rows; r++)); do
        if [ "$r" -eq $((rows / 2)) ]; then
          printf '%*s%s\n' $(((columns - 38) / 2)) "" "Tipsnake needs a terminal of 80 by 25;" >>"$text"
        elif [ "$r" -eq $((rows / 2 + 1)) ]; then
          printf '%*s%s\n' $(((columns - 21) / 2)) "" "this one is $columns by $rows." >>"$text"
        else
          echo >>"$text"
        fi
      done
    }

    case $case_name in
      small_terminal)
        # The manual in 60 by 20: the notice alone, centred; keys still work meanwhile.
        start 60 20 "" /H
        wait_for "this one is 60 by 20\." || finish
        notice_rows 60 20
        screen >"$scratch/notice.got"
        same_text "60 by 20: the notice alone, centred" "$scratch/notice.expected" "$scratch/notice.got"
        tmux_ send-keys -t test Down

        # Resized to 80 by 25: the page, as the console has it, after the Down pressed meanwhile.
        tmux_ resize-window -t test -x 80 -y 25
        expected_page "$scratch/page1.expected" down
        same_page "80 by 25: the whole page, one line down" "$scratch/page1.expected"
        expect "the banner is white on red" test "$(tmux_ capture-pane -e -p -t test | sed -n 25p | grep -c $'\033\\[41m')" -eq 1

        # Paging on: two lines further down, the page is redrawn in place.
        tmux_ send-keys -t test Down Down
        expected_page "$scratch/page3.expected" down down down
        same_page "80 by 25: paged down twice more" "$scratch/page3.expected"

        # Escape ends the manual with exit code 1; the shell gets its terminal back.
        tmux_ send-keys -t test Escape
        wait_for "^exit code 1$" || finish
        terminal_restored
        ;;

      quit_while_small)
        # Shrunk from 80 by 25 to 62 by 21 and quit there: the notice goes, the last page is left
        # as lines of text, and the shell's prompt comes below it.
        start 80 25 "" /H
        wait_for "Document viewer" || finish
        tmux_ resize-window -t test -x 62 -y 21
        wait_for "this one is 62 by 21\." || finish
        notice_rows 62 21
        screen >"$scratch/notice.got"
        same_text "62 by 21: the notice alone" "$scratch/notice.expected" "$scratch/notice.got"
        tmux_ send-keys -t test Escape
        wait_for "^exit code 1$" || finish
        # The banner's 79 characters take two rows of 62.
        expect "the banner is left above the exit code" test "$(screen | grep -B2 "^exit code 1$" | head -n 2 | tr -d '\n')" = \
          " Tipsnake 2.2 - Document viewer                      Cursors to move, ESC quits"
        expect "the notice is gone" test "$(screen | grep -c "Tipsnake needs")" -eq 0
        terminal_restored
        ;;

      suspend_and_resume)
        # Ctrl+Z in the manual, in an interactive shell 30 rows high: the shell's prompt comes in
        # its own colours, the cursor shown, the whole screen scrolling, the settings as before; fg
        # draws the page again whole and its keys work as before.
        tmux_ new-session -d -s test -x 80 -y 30 "env -i '$(own_mark_setting)' HOME=\"$HOME\" XDG_CONFIG_HOME=\"$XDG_CONFIG_HOME\" XDG_STATE_HOME=\"$XDG_STATE_HOME\" PATH=\"$PATH\" TERM=screen PS1='$ ' bash --norc --noprofile -i"
        wait_for '^\$' || finish  # the pane's lines come without their trailing spaces
        tmux_ send-keys -t test "cd '$folder' && stty -g >'$scratch/stty.before' && clear" Enter
        # At the question: after fg the question stands again on the shell's last line, and the
        # answer follows it.
        tmux_ send-keys -t test "'$tipsnake'" Enter
        wait_for "^Choose :" || finish
        tmux_ send-keys -t test C-z
        wait_for "Stopped" || finish
        tmux_ send-keys -t test "fg" Enter
        wait_for "^Choose : *$" || finish
        tmux_ send-keys -t test "0" Enter
        wait_for "no display for the game window" || finish
        expect "resumed at the question: the answer follows it after fg" \
          test "$(screen | grep -A2 '^\$ fg$' | tail -n 1)" = "Choose :    0"  # below the job's name
        tmux_ send-keys -t test "clear" Enter
        tmux_ send-keys -t test "'$tipsnake' /H" Enter
        wait_for "Document viewer" || finish
        tmux_ send-keys -t test Down
        expected_page "$scratch/page1.expected" down
        same_page "the manual, one line down" "$scratch/page1.expected"
        tmux_ send-keys -t test C-z
        wait_for "Stopped" || finish
        state=$(tmux_ display -p -t test '#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower} #{pane_height}')
        read -r cursor upper lower height <<<"$state"
        expect "stopped: the cursor is shown" test "$cursor" = 1
        expect "stopped: the whole screen scrolls ($upper..$lower of $height rows)" test "$upper" = 0 -a "$lower" = $((height - 1))
        expect "stopped: the shell's lines are below the console" test "$(screen | grep -n "Stopped" | cut -d: -f1)" -gt 25
        expect "stopped: the prompt is in the terminal's own colours" \
          test "$(tmux_ capture-pane -e -p -t test | grep "Stopped" | grep -c $'\033\\[4[0-7]m')" -eq 0  # 49: the default
        tmux_ send-keys -t test "stty -g >'$scratch/stty.stopped'; echo settings saved" Enter
        wait_for "^settings saved" || finish
        expect "stopped: the terminal's settings are as before" cmp -s -- "$scratch/stty.before" "$scratch/stty.stopped"
        tmux_ send-keys -t test "fg" Enter
        same_page "resumed: the page drawn again whole" "$scratch/page1.expected"
        tmux_ send-keys -t test Down
        expected_page "$scratch/page2.expected" down down
        same_page "resumed: the keys page on" "$scratch/page2.expected"
        tmux_ send-keys -t test Escape
        wait_for '^\$$' || finish
        tmux_ send-keys -t test "echo exit code \$?" Enter
        wait_for "^exit code 1$" || finish
        ;;

      closed_input_on_terminal)
        # On a terminal with the input closed: the page, then the report of run-time error 100.
        start 80 25 "0<&-" --console terminal /H
        wait_for "^exit code 100$" || finish
        expect "the report follows the banner" test "$(screen | grep -c "Cursors to move, ESC quitsR")" -eq 1
        expect "the report's end is on the next row" test "$(screen | grep -c "^untime error 100 at GetKey.$")" -eq 1
        terminal_restored
        ;;
    esac
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
finish

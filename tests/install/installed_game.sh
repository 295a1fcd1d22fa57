# Sourced by the tests of the installed game (install_test.sh, launcher_test.sh): their
# arguments (CASE BUILD_DIR SOURCE_DIR SCRATCH_DIR), the scratch folder, and what they share: a
# run of the launcher, a player's folder, the file lists, the desktop entry's start, and the
# launcher's first and later starts. Every run of the game here is headless-safe: the sound-card
# question gets 0, then the input ends, and there is no display, so a start that gets through
# ends at "no display for the game window" with exit code 69.

case_name=$1
build=$(readlink -f -- "$2")
source=$(readlink -f -- "$3")
# shellcheck source=../support/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/checks.sh"
# shellcheck source=../support/own_processes.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/own_processes.sh"
own_processes
fresh_scratch "$4"

run_as=()  # a command that runs the launcher as another user (setpriv ...), or nothing
shipped_files=(zuvuri.gfx zt22spr.dat zlgr2_a1.dat ZUVURI.SFX zlgr22.doc)
no_display_line="tipsnake: no display for the game window"

# run_game LAUNCHER HOME [NAME=VALUE...] -- [ARGUMENTS...]
# Runs the launcher from a folder of its own with a clean environment (no display), answers the
# sound-card question with 0 and then closes the input. Sets `out` (both streams) and `status`.
run_game() {
  local launcher=$1 home=$2
  shift 2
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    settings+=("$1")
    shift
  done
  shift
  mkdir -p -- "$scratch/elsewhere"
  out=$(cd -- "$scratch/elsewhere" &&
    printf '0\n' | "${run_as[@]}" env -i "$(own_mark_setting)" PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$scratch/config" \
      ${ASAN_OPTIONS+"ASAN_OPTIONS=$ASAN_OPTIONS"} ${UBSAN_OPTIONS+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} \
      "${settings[@]}" "$launcher" "$@" 2>&1)
  status=$?
}

reached_the_display() { [ "$status" -eq 69 ] && grep -qF "$no_display_line" <<<"$out"; }

# What a player's folder holds: every entry with its link target or its checksum.
folder_state() {
  local entry
  for entry in "$1"/* "$1"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    if [ -L "$entry" ]; then
      echo "${entry##*/} -> $(readlink -- "$entry")"
    else
      echo "${entry##*/} $(md5sum <"$entry")"
    fi
  done
}

# The files of an installation, relative to its prefix, against the expected list.
expect_file_list() {  # expect_file_list WHAT ACTUAL_LIST_FILE
  local expected
  expected=$(grep -v '^#' "$source/tests/install/expected_files.txt" | sort)
  if diff <(echo "$expected") <(sort "$2") >"$scratch/file-list.diff"; then
    ok "$1 holds exactly the expected files"
  else
    fail "$1 differs from tests/install/expected_files.txt (< expected, > installed):"
    cat "$scratch/file-list.diff" >&2
  fi
}

# The desktop entry's Exec line run as a desktop runs it (no terminal, a session of its own, the
# input the null device), with the installed command on the PATH: the window opens at the banner
# and its question; closing it ends the game with exit code 0. Skipped without Xvfb or xdotool.
desktop_entry_opens_the_window() {  # desktop_entry_opens_the_window DESKTOP_FILE PREFIX
  local exec_line window i game status
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || [ ! -x "$build/bin/window-screen" ]; then
    ok "the desktop entry's start is not tried: no Xvfb, xdotool or window-screen here"
    return
  fi
  # shellcheck source=../support/x_display.sh
  source "$source/tests/support/x_display.sh"
  start_xvfb "$scratch/xvfb.log" || { fail "no X display: $(tail -3 "$scratch/xvfb.log")"; return; }
  desktop_display=$xvfb_pid
  exec_line=$(sed -n 's/^Exec=//p' "$1" | head -n 1)
  mkdir -p -- "$scratch/refs" "$scratch/desktop-home"
  cp -- "$source/tests/program/golden/text_banner_and_question.png" "$scratch/refs/question.png"
  # Under AddressSanitizer: what the system's D-Bus library keeps until the exit is not ours.
  printf 'leak:libdbus-1.so\n' >"$scratch/leaks.supp"
  (cd / && exec env -i "$(own_mark_setting)" PATH="$2/games:/usr/bin:/bin" HOME="$scratch/desktop-home" DISPLAY="$DISPLAY" \
    XDG_CONFIG_HOME="$scratch/config" \
    SDL_AUDIODRIVER=dummy ${ASAN_OPTIONS+"ASAN_OPTIONS=$ASAN_OPTIONS"} ${UBSAN_OPTIONS+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} \
    LSAN_OPTIONS="suppressions=$scratch/leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    setsid sh -c "exec $exec_line" </dev/null >"$scratch/desktop.out" 2>&1) &
  game=$!
  desktop_game=$game
  if ! wait_for_game_window "$game" 30; then
    fail "the desktop entry's Exec line ($exec_line) opened no window: $(cat "$scratch/desktop.out")"
  elif "$build/bin/window-screen" --wait question --timeout 60 "$window" "$scratch/refs" >"$scratch/look" 2>&1; then
    ok "the desktop entry's Exec line, run without a terminal, opens the window at the banner"
    "$build/bin/close-window" "$window" 2>/dev/null
    [ $? = 3 ] && fail "the desktop entry's window went away before it was closed"  # the exit code tells more
  else
    fail "the desktop entry's window shows no banner: $(cat "$scratch/look")"
  fi
  for i in $(seq 300); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -- -"$game" 2>/dev/null
  wait "$game"
  status=$?
  desktop_game=
  expect "the game started by the desktop entry ends with exit code 0 when its window is closed (got $status)" test "$status" = 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  desktop_display=
}
# What the desktop entry's start leaves when the script ends before its end: the game's session
# (the game runs under setsid) and the display.
desktop_game= desktop_display=
at_end '[ -n "$desktop_game" ] && kill -- -"$desktop_game" 2>/dev/null; [ -n "$desktop_display" ] && kill "$desktop_display" 2>/dev/null'

list_tree() { (cd -- "$1" && find . \( -type f -o -type l \) | sed 's|^\./||'); }

# The launcher's first and later starts, in a scratch home; DATA is where the shipped files are.
check_installed_game() {  # check_installed_game WHAT LAUNCHER DATA
  local what=$1 launcher=$2 data=$3
  local home=$scratch/home-$what
  mkdir -p -- "$home"
  local folder=$home/.local/share/tipsnake

  run_game "$launcher" "$home" --
  expect "$what: the first start gets to the window (exit 69, no display)" reached_the_display
  expect "$what: the first start makes the player's folder" test -d "$folder"
  local name
  for name in "${shipped_files[@]}"; do
    if [ -L "$folder/$name" ]; then
      expect "$what: $name is a link to the shipped file" test "$(readlink -- "$folder/$name")" = "$data/$name"
    else
      expect "$what: $name is a copy of the shipped file" cmp -s -- "$folder/$name" "$data/$name"
    fi
  done
  expect "$what: the high-score table is made in the player's folder" test -f "$folder/zlgr22.hip"
  local elsewhere
  elsewhere=$(find "$scratch" \( -name zlgr22.hip -o -name zlgr22.tmp \) ! -path "$folder/*")
  expect "$what: no high-score file anywhere else (found: ${elsewhere:-none})" test -z "$elsewhere"

  local before after
  before=$(folder_state "$folder")
  run_game "$launcher" "$home" --
  after=$(folder_state "$folder")
  expect "$what: a second start gets to the window" reached_the_display
  expect "$what: a second start leaves the player's folder as it was" test "$before" = "$after"

  # The player's own manual replaces ours; /H shows it, from any folder, through PATH.
  rm -f -- "$folder/zlgr22.doc"
  printf 'OUR OWN BAR RULES\r\nno straight lines\r\n' >"$folder/zlgr22.doc"
  before=$(folder_state "$folder")
  run_game tipsnake "$home" PATH="$(dirname -- "$launcher"):/usr/bin:/bin" -- /H
  after=$(folder_state "$folder")
  expect "$what: /H through PATH shows the player's own manual" grep -qF "OUR OWN BAR RULES" <<<"$out"
  # The viewer waits for a key and the input has ended: the game's read error, passed through.
  expect "$what: the game's exit code comes through (100, the input ended, got $status)" test "$status" -eq 100
  expect "$what: the player's own file is kept" test "$before" = "$after"

  # A broken link of ours (to a game installed somewhere that is gone) is renewed; a broken
  # link the player made is the player's, and the game then says the file is missing.
  local row target renewed
  for row in "/gone/share/games/tipsnake/zt22spr.dat|yes" "$scratch/my-own-sprites.dat|no"; do
    IFS='|' read -r target renewed <<<"$row"
    rm -f -- "$folder/zt22spr.dat"
    ln -s -- "$target" "$folder/zt22spr.dat"
    run_game "$launcher" "$home" --
    if [ "$renewed" = yes ]; then
      expect "$what: a broken link to $target is renewed" test "$(readlink -- "$folder/zt22spr.dat")" = "$data/zt22spr.dat"
      expect "$what: ... and the game gets to the window" reached_the_display
    else
      expect "$what: the player's broken link to $target is kept" test "$(readlink -- "$folder/zt22spr.dat")" = "$target"
      expect "$what: ... and the game says the file is missing (exit 0)" \
        test "$status" -eq 0 -a -n "$(grep -F 'Datafile ZT22SPR.DAT not found!' <<<"$out")"
    fi
  done
  rm -f -- "$folder/zt22spr.dat"
  ln -s -- "$data/zt22spr.dat" "$folder/zt22spr.dat"

  # Where links cannot be made, the launcher copies.
  local no_links=$scratch/no-links-$what
  mkdir -p -- "$no_links"
  printf '#!/bin/sh\nexit 1\n' >"$no_links/ln"
  chmod +x -- "$no_links/ln"
  run_game "$launcher" "$home-copies" PATH="$no_links:/usr/bin:/bin" --
  expect "$what: with no links, the game gets to the window" reached_the_display
  for name in "${shipped_files[@]}"; do
    expect "$what: with no links, $name is a copy" \
      test ! -L "$home-copies/.local/share/tipsnake/$name" -a -f "$home-copies/.local/share/tipsnake/$name"
    expect "$what: ... of the shipped file" cmp -s -- "$home-copies/.local/share/tipsnake/$name" "$data/$name"
  done
  expect "$what: ... and no half-copied file is left" test -z "$(ls -A "$home-copies/.local/share/tipsnake" | grep '^\.')"

  # Reached through a link to the launcher.
  mkdir -p -- "$scratch/bin-$what"
  ln -sf -- "$launcher" "$scratch/bin-$what/tipsnake"
  run_game "$scratch/bin-$what/tipsnake" "$home" --
  expect "$what: started through a link to the launcher, it finds the game" reached_the_display

  # XDG_DATA_HOME says where the folder goes; a relative one is not used.
  local data_home
  for data_home in "$scratch/xdg-$what" relative/data; do
    run_game "$launcher" "$home-xdg" XDG_DATA_HOME="$data_home" --
    local made=$data_home/tipsnake
    [ "${data_home#/}" = "$data_home" ] && made=$home-xdg/.local/share/tipsnake
    expect "$what: XDG_DATA_HOME=$data_home puts the folder at $made" test -f "$made/zlgr22.hip"
    expect "$what: ... and the game gets to the window" reached_the_display
    rm -rf -- "$home-xdg" "$scratch/elsewhere/relative"
  done

  # Arguments are data for the game, nothing else: none of them is run, or used as a path.
  local marker=$scratch/argument-was-run
  local arguments=("\$(touch $marker)" "\`touch $marker\`" "; touch $marker" "| touch $marker"
    "../../../../tmp" "-x" "" "-help" "/h extra" "*")
  before=$(folder_state "$folder")
  run_game "$launcher" "$home" -- "${arguments[@]}"
  after=$(folder_state "$folder")
  expect "$what: hostile arguments go to the game (exit 69)" reached_the_display
  expect "$what: hostile arguments run nothing" test ! -e "$marker"
  expect "$what: hostile arguments leave the player's folder alone" test "$before" = "$after"
  # Our options reach the program through the launcher too.
  run_game "$launcher" "$home" -- --help
  expect "$what: --help through the launcher prints the help (exit $status)" \
    test "$status" -eq 0 -a "$(head -n 1 <<<"$out")" = "usage: tipsnake [OPTION]... [/H]"
}

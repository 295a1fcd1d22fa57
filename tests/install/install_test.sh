#!/usr/bin/env bash
# The installed game: `cmake --install` into a prefix and into a DESTDIR tree, the Debian
# package, the desktop entry, the metadata and the manual page, and the launcher's player
# folder. Every run of the game here is headless-safe: the sound-card question gets 0, then the
# input ends, and there is no display, so a start that gets through ends at "no display for the
# game window" with exit code 69.
#
#   install_test.sh CASE BUILD_DIR SOURCE_DIR SCRATCH_DIR
#
# CASE is one of: prefix destdir metadata package bad_folder damaged_data player_names
set -uo pipefail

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

case $case_name in
  prefix)
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || fail "cmake --install --prefix"
    list_tree "$prefix" >"$scratch/files"
    expect_file_list "the prefix" "$scratch/files"
    check_installed_game prefix "$prefix/games/tipsnake" "$prefix/share/games/tipsnake"
    ;;

  destdir)
    stage=$scratch/stage
    DESTDIR=$stage cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 || fail "DESTDIR install"
    list_tree "$stage/usr" >"$scratch/files"
    expect_file_list "the DESTDIR tree" "$scratch/files"
    expect "nothing outside the prefix in the DESTDIR tree" test "$(ls -A "$stage")" = usr
    check_installed_game destdir "$stage/usr/games/tipsnake" "$stage/usr/share/games/tipsnake"
    ;;

  metadata)
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || fail "cmake --install --prefix"
    desktop=$prefix/share/applications/org.quorndelvik.tipsnake.desktop
    expect "desktop-file-validate passes" desktop-file-validate "$desktop"
    for key in "Exec=tipsnake --console window" "Icon=tipsnake" "Terminal=false" "Categories=Game;ArcadeGame;" \
      "Actions=manual;" "Exec=tipsnake --console window /H"; do
      expect "the desktop entry has $key" grep -qxF "$key" "$desktop"
    done
    desktop_entry_opens_the_window "$desktop" "$prefix"
    expect "appstreamcli validate passes" appstreamcli validate --no-net --pedantic \
      "$prefix/share/metainfo/org.quorndelvik.tipsnake.metainfo.xml"
    manual=$prefix/share/man/man6/tipsnake.6.gz
    groff_says=$(gzip -dc "$manual" | groff -ww -z -man 2>&1)
    expect "groff -ww -z -man on the manual page prints nothing [$groff_says]" test -z "$groff_says"
    man_says=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
    expect "man --warnings on the manual page prints nothing [$man_says]" test -z "$man_says"
    page=$(MANWIDTH=200 man -l "$manual" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS"; do
      expect "the manual page has $section" grep -qx "$section" <<<"$page"
    done
    for text in /H Escape zlgr22.hip ".local/share/tipsnake" XDG_DATA_HOME 69 73; do
      expect "the manual page tells of $text" grep -qF -- "$text" <<<"$page"
    done
    for size in 16 22 24 32 48 64 128 256; do
      expect "the ${size}x$size icon is a $size x $size PNG with alpha" \
        grep -qF "PNG image data, $size x $size, 8-bit/color RGBA" \
        <<<"$(file -b "$prefix/share/icons/hicolor/${size}x$size/apps/tipsnake.png")"
    done
    ;;

  package)
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
      { fail "cpack"; cat "$scratch/cpack.log" >&2; }
    deb=$(echo "$scratch"/package/tipsnake_*.deb)
    expect "the package is built ($deb)" test -f "$deb"
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' >"$scratch/files"
    expect_file_list "the package" "$scratch/files"
    expect "everything in the package is under /usr" test -z "$(dpkg-deb -c "$deb" | awk '$6 !~ /^\.\/(usr\/.*)?$/')"
    for field in Package:tipsnake Section:games Version:2.2; do
      expect "the package's $field" test "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    root=$scratch/root
    dpkg-deb -x "$deb" "$root"
    needed=$(readelf -d "$root/usr/lib/games/tipsnake/tipsnake" | grep NEEDED)
    expect "the package depends on SDL2's runtime package" grep -qE '(^|, )libsdl2-2\.0-0( |,|$)' <<<"$depends"
    if grep -q 'libpng16' <<<"$needed"; then
      expect "the package depends on libpng's runtime package" grep -qE '(^|, )libpng16-16( |,|$)' <<<"$depends"
    else
      expect "the program does not link libpng, and the package does not depend on it" \
        test -z "$(grep -o 'libpng[^ ,]*' <<<"$depends")"
    fi
    expect "the package's dependencies are all in this Debian" \
      test -z "$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | while read -r p; do
        apt-cache show "$p" >/dev/null 2>&1 || dpkg-query -W "$p" >/dev/null 2>&1 || echo "$p"; done)"
    check_installed_game package "$root/usr/games/tipsnake" "$root/usr/share/games/tipsnake"
    # Fortified functions are asked of the optimised gcc build, the one the package is made from: a
    # Debug build (the sanitizers') is not optimised, and clang's build calls none of them
    # (hardening-check finds only unprotected ones there).
    protections=("Position Independent Executable" "Stack protected" "Read-only relocations" "Immediate binding")
    skip=(--nocfprotection)
    if [ "$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")" = Debug ] ||
      sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" | grep -q clang; then
      skip+=(--nofortify)
    else
      protections+=("Fortify Source functions")
    fi
    if command -v hardening-check >/dev/null; then
      # Control flow integrity is not asked for: Debian 12's C start files (Scrt1.o, crti.o,
      # crtn.o) carry no IBT and SHSTK properties, so no program linked here is marked with them.
      hardening_says=$(hardening-check "${skip[@]}" "$root/usr/lib/games/tipsnake/tipsnake" 2>&1)
      hardening_code=$?
      echo "$hardening_says"
      expect "hardening-check passes the program" test "$hardening_code" = 0
      for protection in "${protections[@]}"; do
        expect "the program has $protection" grep -qE "^ $protection: yes" <<<"$hardening_says"
      done
    else
      fail "hardening-check is not installed (Debian's devscripts)"
    fi
    lintian_says=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
    echo "lintian:"
    echo "$lintian_says"
    expect "lintian reports no errors" test -z "$(grep '^E:' <<<"$lintian_says")"
    pedantic=$(lintian -I --pedantic --tag-display-limit 0 "$deb" 2>&1)
    missing_hardening=$(grep -E 'hardening-no-' <<<"$pedantic")
    [[ " ${skip[*]} " == *" --nofortify "* ]] && missing_hardening=$(grep -v 'hardening-no-fortify' <<<"$missing_hardening")
    expect "lintian notes no missing hardening [$missing_hardening]" test -z "$missing_hardening"
    ;;

  bad_folder)
    # Some rows run as nobody, who may not reach into the build folder (a checkout under /root):
    # this case works in a folder of its own under /tmp.
    scratch=$(mktemp -d /tmp/tipsnake-bad-folder.XXXXXX)
    at_end 'rm -rf -- "$scratch"'
    chmod 755 -- "$scratch"
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || fail "cmake --install --prefix"
    chmod -R a+rX -- "$scratch"
    home=$scratch/home
    mkdir -p -- "$home"
    : >"$scratch/file-in-place"
    mkdir -p -- "$scratch/xdg-file/tipsnake" "$scratch/xdg-file-above" "$scratch/locked" "$scratch/read-only/tipsnake"
    rmdir -- "$scratch/xdg-file/tipsnake"
    : >"$scratch/xdg-file/tipsnake"
    : >"$scratch/xdg-file-above/file"
    chmod 555 -- "$scratch/locked" "$scratch/read-only/tipsnake"
    # As root every folder is writable: those rows run as nobody.
    as_player=()
    if [ "$(id -u)" -eq 0 ]; then
      as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    fi
    # XDG_DATA_HOME | the folder the message names | why | runs as the player
    rows=(
      "$scratch/xdg-file|$scratch/xdg-file/tipsnake|a file of that name is in the way|"
      "$scratch/xdg-file-above/file|$scratch/xdg-file-above/file/tipsnake|Not a directory|"
      "$scratch/locked/data|$scratch/locked/data/tipsnake|Permission denied|yes"
      "$scratch/read-only|$scratch/read-only/tipsnake|it is not writable|yes"
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r data_home folder why player <<<"$row"
      run_as=()
      [ -n "$player" ] && run_as=("${as_player[@]}")
      run_game "$prefix/games/tipsnake" "$home" XDG_DATA_HOME="$data_home" --
      run_as=()
      echo "  [$out]"
      expect "$folder ($why): exit code 73 (got $status)" test "$status" -eq 73
      expect "$folder ($why): one line" test "$(wc -l <<<"$out")" -eq 1
      expect "$folder ($why): it names the folder and why" grep -qxF "tipsnake: cannot $(
        [ "$why" = "it is not writable" ] && echo use || echo make) the player's folder $folder: $why" <<<"$out"
    done
    expect "no folder was made in HOME" test ! -e "$home/.local"

    # A broken installation: the launcher says what is missing and does not start the game.
    broken=$scratch/broken
    cp -a -- "$prefix" "$broken"
    rm -f -- "$broken/share/games/tipsnake/zlgr22.doc"
    run_game "$broken/games/tipsnake" "$scratch/home-broken" --
    expect "a shipped file missing: exit code 72 (got $status)" test "$status" -eq 72
    expect "a shipped file missing: one line that names it" test "$out" = \
      "tipsnake: the shipped data file $broken/share/games/tipsnake/zlgr22.doc is missing; install the game again"
    rm -f -- "$broken/lib/games/tipsnake/tipsnake"
    run_game "$broken/games/tipsnake" "$scratch/home-broken" --
    expect "the program missing: exit code 72 (got $status)" test "$status" -eq 72
    expect "the program missing: one line that names it" test "$out" = \
      "tipsnake: the game program $broken/lib/games/tipsnake/tipsnake is missing; install the game again"
    ;;

  damaged_data)
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || fail "cmake --install --prefix"
    home=$scratch/home
    folder=$home/.local/share/tipsnake
    plain=$scratch/plain-folder
    mkdir -p -- "$folder" "$plain"
    for name in "${shipped_files[@]}"; do cp -- "$prefix/share/games/tipsnake/$name" "$plain/$name"; done
    # Damaged files: cut short, and empty; in the player's folder and in a plain data folder.
    for name in zt22spr.dat zlgr22.doc; do
      head -c 40 "$plain/$name" >"$scratch/short" && mv -- "$scratch/short" "$plain/$name"
    done
    : >"$plain/ZUVURI.SFX"
    for name in zt22spr.dat zlgr22.doc ZUVURI.SFX; do cp -- "$plain/$name" "$folder/$name"; done
    for arguments in "" "/H"; do
      run_game "$prefix/games/tipsnake" "$home" -- $arguments
      launched_out=$out launched_status=$status
      # The program itself in a plain data folder with the same files.
      out=$(cd -- "$plain" && printf '0\n' | env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$scratch/config" \
        ${ASAN_OPTIONS+"ASAN_OPTIONS=$ASAN_OPTIONS"} ${UBSAN_OPTIONS+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} \
        "$prefix/lib/games/tipsnake/tipsnake" $arguments 2>&1)
      status=$?
      expect "damaged files [${arguments}]: the same messages as in a plain data folder" test "$launched_out" = "$out"
      expect "damaged files [${arguments}]: the same exit code ($launched_status, $status)" test "$launched_status" -eq "$status"
      expect "damaged files [${arguments}]: the game reports it (exit $status)" test "$status" -ne 0 -a "$status" -ne 69
    done
    for name in zt22spr.dat zlgr22.doc ZUVURI.SFX; do
      expect "the damaged $name is kept" cmp -s -- "$folder/$name" "$plain/$name"
    done
    ;;

  player_names)
    # DOS names have no case: the data files a player put in their folder in capitals are the
    # game's, and the launcher links only the others, never a second spelling beside them.
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || fail "cmake --install --prefix"
    launcher=$prefix/games/tipsnake data=$prefix/share/games/tipsnake
    home=$scratch/home
    folder=$home/.local/share/tipsnake
    mkdir -p -- "$folder"
    cp -- "$data/zuvuri.gfx" "$folder/ZUVURI.GFX"
    cp -- "$data/zt22spr.dat" "$folder/Zt22spr.Dat"
    # The folder but for the high-score table, sorted by bytes.
    data_files_state() { folder_state "$folder" | grep -v '^zlgr22\.hip ' | LC_ALL=C sort; }
    expected=$(printf '%s\n' "ZUVURI.GFX $(md5sum <"$data/zuvuri.gfx")" "Zt22spr.Dat $(md5sum <"$data/zt22spr.dat")" \
      "ZUVURI.SFX -> $data/ZUVURI.SFX" "zlgr22.doc -> $data/zlgr22.doc" "zlgr2_a1.dat -> $data/zlgr2_a1.dat" | LC_ALL=C sort)
    for start in first second; do
      run_game "$launcher" "$home" --
      expect "the $start start with the player's ZUVURI.GFX and Zt22spr.Dat gets to the window" reached_the_display
      expect "... the player's two are kept and only the other three are linked" test "$(data_files_state)" = "$expected"
    done

    # The player's own manual in capitals, where our link was: /H shows it, and no link is put back.
    rm -f -- "$folder/zlgr22.doc"
    printf 'OUR OWN BAR RULES\r\nno straight lines\r\n' >"$folder/ZLGR22.DOC"
    run_game "$launcher" "$home" -- /H
    expect "/H shows the player's own ZLGR22.DOC" grep -qF "OUR OWN BAR RULES" <<<"$out"
    expect "... and no zlgr22.doc is linked beside it" test ! -e "$folder/zlgr22.doc" -a ! -L "$folder/zlgr22.doc"

    # A broken link of ours beside the player's ZUVURI.GFX goes and is not renewed; a broken link
    # the player made under another spelling is the player's, and the game says the file is missing.
    ln -s -- /gone/share/games/tipsnake/zuvuri.gfx "$folder/zuvuri.gfx"
    rm -f -- "$folder/Zt22spr.Dat"
    ln -s -- "$scratch/my-own-sprites.dat" "$folder/ZT22SPR.DAT"
    run_game "$launcher" "$home" --
    expect "a broken link of ours beside the player's ZUVURI.GFX is removed, not renewed" \
      test ! -e "$folder/zuvuri.gfx" -a ! -L "$folder/zuvuri.gfx" -a -f "$folder/ZUVURI.GFX"
    expect "the player's broken ZT22SPR.DAT is kept" test "$(readlink -- "$folder/ZT22SPR.DAT")" = "$scratch/my-own-sprites.dat"
    expect "... no zt22spr.dat is linked beside it" test ! -e "$folder/zt22spr.dat" -a ! -L "$folder/zt22spr.dat"
    expect "... and the game says the file is missing (exit $status)" \
      test "$status" -eq 0 -a -n "$(grep -F 'Datafile ZT22SPR.DAT not found!' <<<"$out")"

    # Where links cannot be made, only the others are copied.
    copies=$scratch/home-copies/.local/share/tipsnake no_links=$scratch/no-links
    mkdir -p -- "$copies" "$no_links"
    printf '#!/bin/sh\nexit 1\n' >"$no_links/ln"
    chmod +x -- "$no_links/ln"
    cp -- "$data/zuvuri.gfx" "$copies/ZUVURI.GFX"
    run_game "$launcher" "$scratch/home-copies" PATH="$no_links:/usr/bin:/bin" --
    expect "with no links and the player's ZUVURI.GFX, the game gets to the window" reached_the_display
    expect "... and the other four are copied" test "$(ls -A "$copies" | grep -v '^zlgr22\.hip$' | LC_ALL=C sort | tr '\n' ' ')" = \
      "ZUVURI.GFX ZUVURI.SFX zlgr22.doc zlgr2_a1.dat zt22spr.dat "
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

finish

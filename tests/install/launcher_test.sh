#!/usr/bin/env bash
# The installed launcher's player folder: a folder it cannot make or write, damaged or missing
# shipped data, and the player's own data files in any case.
#
#   launcher_test.sh CASE BUILD_DIR SOURCE_DIR SCRATCH_DIR
#
# CASE is one of: bad_folder damaged_data player_names
set -uo pipefail
# shellcheck source=installed_game.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/installed_game.sh"

case $case_name in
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

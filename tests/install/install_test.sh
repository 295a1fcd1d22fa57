#!/usr/bin/env bash
# The installed game: `cmake --install` into a prefix and into a DESTDIR tree, the Debian
# package, the desktop entry, the metadata and the manual page.
#
#   install_test.sh CASE BUILD_DIR SOURCE_DIR SCRATCH_DIR
#
# CASE is one of: prefix destdir metadata package
set -uo pipefail
# shellcheck source=installed_game.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/installed_game.sh"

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
  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

finish

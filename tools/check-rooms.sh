#!/usr/bin/env bash
# check-rooms.sh [SRC]: checks that every file under SRC (default: src/ beside this script's
# folder) includes only what its room may use, and that none is longer than 400 lines; prints
# each include and each file that breaks a rule.
#   - Only backends/ includes SDL, the browser's (Emscripten's) or terminal headers: everything
#     else reaches the screen, the keyboard and the speakers through the Host (backends/host.h).
#   - pc/ (the emulated hardware) includes only pc/ and the C++ standard library.
#   - Every other room includes only the rooms below it (the table below).
#   - A file of more than 400 lines holds more than one concern: split it by what its parts do.
# Exit code 0 when every file keeps the rules, 1 when one does not.
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

# ROOM: what its files may include, by room ("dos/") or by file ("backends/host.h", the seam).
declare -A allowed=(
  [pc]="pc/"
  [dos]="pc/ dos/ backends/host.h"
  # What the VGA monitor shows, for the window, the page and the snapshots alike.
  [monitor]="pc/ dos/ monitor/"
  [graphics]="pc/ dos/ backends/host.h graphics/"
  [sound]="pc/ dos/ backends/host.h sound/"
  [scores]="pc/ dos/ backends/host.h scores/"
  [program]="pc/ dos/ backends/host.h graphics/ sound/ scores/ program/"
  [game]="pc/ dos/ backends/host.h graphics/ sound/ scores/ program/ game/"
  [screens]="pc/ dos/ backends/host.h graphics/ sound/ scores/ program/ screens/"
  [shell]="pc/ dos/ backends/host.h graphics/ sound/ scores/ program/ game/ screens/ shell/"
  [session]="pc/ dos/ backends/host.h session/"
  # The desktop's settings file names the window's scaling modes and size limits, which the
  # monitor's layout of the picture defines; the desktop's main reads the file, the window writes it.
  [settings]="settings/ monitor/"
  [backends]="pc/ dos/ monitor/ backends/ session/ settings/"
  # The desktop's kept runs: recorded as they go, and completed by replaying them headless.
  [runs]="pc/ dos/ monitor/ backends/ graphics/ sound/ scores/ program/ game/ screens/ shell/ session/ settings/ runs/"
  # The hall of fame replays sessions as the headless runner does, and keeps and serves them;
  # its client sends the kept runs.
  [hall]="pc/ dos/ monitor/ backends/ graphics/ sound/ scores/ program/ game/ screens/ shell/ session/ settings/ runs/ hall/"
  # Every program's main puts a backend, the shell and the session options together.
  [apps]="pc/ dos/ monitor/ backends/ graphics/ sound/ scores/ program/ game/ screens/ shell/ session/ settings/ runs/ hall/ apps/"
)
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
sdl_or_terminal='^(SDL|SDL2/|emscripten|termios\.h|sys/ioctl\.h|curses\.h|ncurses|term\.h|pty\.h)'

problems=0
report() {
  echo "$1: $2" >&2
  problems=$((problems + 1))
}
while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  room=${relative%%/*}
  [ "$room" = "$relative" ] && continue  # a file at the top of src/ belongs to no room
  if [ -z "${allowed[$room]+set}" ]; then
    report "$relative" "the room $room/ is not in the table of rooms"
    continue
  fi
  while IFS= read -r line; do
    [[ $line =~ $include_line ]] || continue
    kind=${BASH_REMATCH[1]}
    name=${BASH_REMATCH[2]}
    if [[ $name =~ $sdl_or_terminal ]] || [[ $name == */SDL*.h ]]; then
      [ "$room" = backends ] || report "$relative" "includes $name (only backends/ may include SDL, Emscripten or terminal headers)"
      continue
    fi
    if [ "$kind" = "<" ]; then
      # pc/ uses the C++ standard library only: its headers have no extension and no folder.
      if [ "$room" = pc ] && [[ $name == *.* || $name == */* ]]; then
        report "$relative" "includes <$name> (pc/ includes only pc/ and the C++ standard library)"
      fi
      continue
    fi
    [[ $name == */* ]] || continue  # a header beside the file (tests and tools do this)
    ok=0
    for entry in ${allowed[$room]}; do
      if [[ $entry == */ && $name == "$entry"* ]] || [ "$name" = "$entry" ]; then ok=1; fi
    done
    [ "$ok" = 1 ] || report "$relative" "includes \"$name\", which $room/ may not use (it may use: ${allowed[$room]})"
  done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

max_lines=400
while IFS= read -r -d '' file; do
  lines=$(wc -l <"$file")
  [ "$lines" -le "$max_lines" ] || report "${file#"$src"/}" "has $lines lines, more than $max_lines"
done < <(find "$src" -type f -print0 | sort -z)

if [ "$problems" -ne 0 ]; then
  echo "$problems place(s) break the rooms' rules" >&2
  exit 1
fi
echo "every include keeps to its room, and every file is at most $max_lines lines"

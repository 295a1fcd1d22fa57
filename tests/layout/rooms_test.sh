#!/usr/bin/env bash
# rooms_test.sh SOURCE SCRATCH: the source tree keeps to its rooms' include rules, and the check
# of those rules finds each kind of break when one is put into a copy of the tree.
set -uo pipefail
source=$(readlink -f -- "$1")
# shellcheck source=../support/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/checks.sh"
fresh_scratch "$2"
check="$source/tools/check-rooms.sh"

expect "the source tree keeps to its rooms" bash "$check" "$source/src"

# FILE | LINE put at its top | the check must: pass or fail
cases=(
  "pc/vga.cpp|#include \"dos/heap.h\"|fail"
  "pc/vga.cpp|#include \"backends/host.h\"|fail"
  "pc/dma_controller.h|#include <unistd.h>|fail"
  "pc/port_bus.cpp|#include <algorithm>|pass"
  "game/items.cpp|#include <SDL.h>|fail"
  "graphics/palettes.cpp|#include <termios.h>|fail"
  "screens/info_screen.cpp|#include <SDL2/SDL_audio.h>|fail"
  "dos/services.cpp|#include <sys/ioctl.h>|fail"
  "screens/intro_screen.cpp|#include \"shell/main_menu.h\"|fail"
  "dos/text_console.cpp|#include \"program/game_state.h\"|fail"
  "game/items.cpp|#include \"backends/sdl/window/sdl_window.h\"|fail"
  "backends/sdl/window/sdl_window.cpp|#include <SDL.h>|pass"
  "backends/terminal/terminal_device.cpp|#include <termios.h>|pass"
  "monitor/shown_frame.cpp|#include <SDL2/SDL.h>|fail"
  "monitor/frame_damage.cpp|#include <emscripten.h>|fail"
  "backends/web/web_host.cpp|#include <emscripten/html5.h>|pass"
  "monitor/scale_modes.cpp|#include \"program/game_state.h\"|fail"
  "monitor/text_screen_picture.cpp|#include \"backends/png/indexed_png.h\"|fail"
  "monitor/shown_frame.cpp|#include \"dos/machine.h\"|pass"
  "settings/settings_text.cpp|#include \"monitor/scale_modes.h\"|pass"
  "settings/settings_text.cpp|#include \"backends/sdl/window/sdl_window.h\"|fail"
  "sound/sound_bank.cpp|#include \"program/game_settings.h\"|fail"
  "graphics/sprite_set.cpp|#include \"program/game_state.h\"|fail"
  "backends/terminal/terminal_device.cpp|#include \"shell/run_tipsnake.h\"|fail"
  "apps/desktop/tipsnake_main.cpp|#include <SDL.h>|fail"
  "apps/desktop/tipsnake_main.cpp|#include \"game/game_loop.h\"|pass"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$entry"
  rm -rf -- "$scratch/src"
  cp -r -- "$source/src" "$scratch/src"
  { echo "$line"; cat -- "$source/src/$file"; } >"$scratch/src/$file"
  if bash "$check" "$scratch/src" >"$scratch/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" = "$want" ]; then
    ok "$line in $file: the check says $want"
  else
    fail "$line in $file: the check says $got, expected $want: $(cat -- "$scratch/out")"
  fi
done
# A file of 400 lines passes, one of 401 does not.
for lines in 400 401; do
  rm -rf -- "$scratch/src"
  cp -r -- "$source/src" "$scratch/src"
  yes '// a line' | head -n "$lines" >"$scratch/src/pc/long_file.h"
  if bash "$check" "$scratch/src" >"$scratch/out" 2>&1; then got=pass; else got=fail; fi
  want=$([ "$lines" -le 400 ] && echo pass || echo fail)
  if [ "$got" = "$want" ]; then
    ok "a file of $lines lines: the check says $want"
  else
    fail "a file of $lines lines: the check says $got, expected $want: $(cat -- "$scratch/out")"
  fi
done
finish

#pragma once
#include <optional>
#include <string>

#include "monitor/scale_modes.h"

namespace tipsnake {

// What the desktop remembers between runs of the game: the window as the player left it, whether
// to use a gamepad, and the hall of fame tipsnake-hall sends runs to. Only what a window, the
// player's hardware and the hall's client need; the game's own settings (difficulty, sound) start
// afresh with every run, as they did on the PC. A setting the file does not name is left to the
// program's default.
struct DesktopSettings {
  struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
  };
  struct Position {
    int x = 0, y = 0;
    bool operator==(const Position&) const = default;
  };
  std::optional<Size> window;
  std::optional<Position> position;
  std::optional<bool> fullscreen;
  std::optional<ScaleMode> scale;
  std::optional<bool> gamepad;
  std::optional<std::string> hall;  // the hall of fame's address (IsHallAddress); the game only keeps it
  bool operator==(const DesktopSettings&) const = default;
};

// The farthest a window's corner may be from the desktop's origin, either way (X11 keeps
// positions in 16 bits).
inline constexpr int kFarthestWindowPosition = 32767;

}  // namespace tipsnake

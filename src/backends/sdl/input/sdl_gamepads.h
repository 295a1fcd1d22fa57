#pragma once
#include <map>
#include <memory>
#include <vector>

#include "backends/sdl/input/gamepad_keys.h"

union SDL_Event;
struct _SDL_GameController;

namespace tipsnake {

// The game controllers attached to the machine, through SDL's game controller support (which
// knows the layout of most pads): every one attached now and any attached later is opened, one
// taken away is closed and its held keys let go. Their buttons and sticks come out as the
// keyboard's key presses and releases (GamepadKeys).
class SdlGamepads {
 public:
  // Starts SDL's game controller support; null when it cannot start (no controller then).
  static std::unique_ptr<SdlGamepads> Open();
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // What a controller event means for the keys; nothing for other events.
  std::vector<PadKeyChange> Handle(const SDL_Event& event);
  // True while a controller is open: its buttons and sticks are read only when SDL's queue is
  // read, so waits look at it often.
  bool AnyOpen() const { return !pads_.empty(); }

 private:
  SdlGamepads() = default;
  struct Pad {
    _SDL_GameController* controller = nullptr;
    GamepadKeys keys;
  };
  std::map<int, Pad> pads_;  // by SDL's joystick instance number
};

}  // namespace tipsnake

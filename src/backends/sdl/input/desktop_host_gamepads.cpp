// The desktop machine's game controllers: opened with the window, their buttons and sticks typed
// into the keyboard buffer as the keyboard's keys, so the program reads the same codes (and a
// recorded session keeps them as keys). While one is attached the waits look at them often
// (desktop_host_waits.cpp).
#include "backends/sdl/desktop_host.h"
#include "backends/sdl/input/sdl_gamepads.h"

namespace tipsnake {

void DesktopHost::OpenGamepads() {
  if (options_.gamepad && !gamepads_) gamepads_ = SdlGamepads::Open();
}

void DesktopHost::PressPadKeys(const std::vector<PadKeyChange>& changes) {
  for (const PadKeyChange& change : changes) {
    if (!change.pressed) {
      typematic_.Release(change.physicalKey);
      continue;
    }
    typematic_.Press(change.physicalKey, Now());
    PushWindowKey(change.keystroke);
    typematic_.Bind(change.keystroke);
  }
}

}  // namespace tipsnake

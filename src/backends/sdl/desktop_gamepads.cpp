// The desktop machine's game controllers: opened with the window, their buttons and sticks typed
// into the keyboard buffer as the keyboard's keys, so the program reads the same codes (and a
// recorded session keeps them as keys).
#include <algorithm>

#include "backends/sdl/desktop_host.h"
#include "backends/sdl/sdl_gamepads.h"

namespace tipsnake {

namespace {

// How long a wait for the window's events sleeps at most while a controller is attached: a
// press waits no longer than this for the program to see it.
constexpr int kPadLookMilliseconds = 5;

}  // namespace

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

int DesktopHost::LongestEventWait(int milliseconds) const {
  if (gamepads_ && gamepads_->AnyOpen()) return std::min(milliseconds, kPadLookMilliseconds);
  return milliseconds;
}

}  // namespace tipsnake

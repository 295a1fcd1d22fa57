// The desktop machine's game controllers: opened with the window, their buttons and sticks typed
// into the keyboard buffer as the keyboard's keys, so the program reads the same codes (and a
// recorded session keeps them as keys). Also how long the window's waits may sleep, for them and
// for the screenshots.
#include <algorithm>

#include "backends/sdl/desktop_host.h"
#include "backends/sdl/screenshot_writer.h"
#include "backends/sdl/sdl_gamepads.h"

namespace tipsnake {

namespace {

// How long a wait for the window's events sleeps at most while a controller is attached: a
// press waits no longer than this for the program to see it.
constexpr int kPadLookMilliseconds = 5;
// ... and while a screenshot is being written, for the title to say how it went.
constexpr int kScreenshotLookMilliseconds = 20;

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

int DesktopHost::LongestEventWait(int milliseconds) {
  if (gamepads_ && gamepads_->AnyOpen()) milliseconds = std::min(milliseconds, kPadLookMilliseconds);
  if (screenshots_ && screenshots_->Busy()) milliseconds = std::min(milliseconds, kScreenshotLookMilliseconds);
  if (titleNoteUntil_) {
    const Ticks now = Now();
    const Ticks left = *titleNoteUntil_ > now ? *titleNoteUntil_ - now : 0;
    milliseconds = std::min(milliseconds, static_cast<int>(left / kTicksPerMillisecond) + 1);
  }
  return milliseconds;
}

}  // namespace tipsnake

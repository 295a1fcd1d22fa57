// The desktop machine's waits: slept exactly on the monotonic clock, or woken by the window's
// events; the frame shown at the first retrace of a wait and as the cursor blinks, and the keys
// that come meanwhile taken.
#include <SDL2/SDL.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "backends/sdl/desktop_host.h"
#include "backends/sdl/input/sdl_gamepads.h"
#include "backends/sdl/screenshots/screenshot_writer.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"

namespace tipsnake {

namespace {

// A quiet menu frame does little but read SDL's queue (desktop_host_events.cpp reads it at most
// once a millisecond): waits of up to about a tick (the menu's 15 ms, a retrace) sleep without
// waking for events.
constexpr Ticks kLongestSleptWait = 20 * kTicksPerMillisecond;
// How long a wait for the window's events sleeps at most while a controller is attached: a
// press waits no longer than this for the program to see it.
constexpr int kPadLookMilliseconds = 5;
// ... and while a screenshot is being written, for the title to say how it went.
constexpr int kScreenshotLookMilliseconds = 20;

std::chrono::nanoseconds DurationOf(Ticks t) {
  // Split so the product stays within 64 bits for any run time.
  const Ticks seconds = t / kTicksPerSecond, rest = t % kTicksPerSecond;
  return std::chrono::seconds(seconds) + std::chrono::nanoseconds(rest * 1'000'000'000 / kTicksPerSecond);
}

}  // namespace

void DesktopHost::SleepUntil(Ticks until) {
  // An absolute deadline on the monotonic clock, which steady_clock reads too: no drift from
  // the time spent between computing the wait and starting it.
  const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>((start_ + DurationOf(until)).time_since_epoch());
  timespec deadline{};
  deadline.tv_sec = static_cast<std::time_t>(at.count() / 1'000'000'000);
  deadline.tv_nsec = static_cast<long>(at.count() % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

bool DesktopHost::WaitForWindowEvent(Ticks until) {
  const Ticks now = Now();
  if (until <= now) return false;
  const Ticks remaining = until - now;
  if (remaining < 2 * kTicksPerMillisecond) {
    SleepUntil(until);  // the event wait counts in whole milliseconds; the last one is slept exactly
    return false;
  }
  SDL_Event event;
  NoteScreenshotResults();  // the title's note may be due to change
  const int milliseconds = LongestEventWait(static_cast<int>(remaining / kTicksPerMillisecond) - 1);
  if (window_->EventSocket() < 0) {
    if (SDL_WaitEventTimeout(&event, milliseconds) != 1) return false;
  } else if (SDL_PollEvent(&event) != 1) {
    // On X11 the wait is on the display's socket: SDL's own wait wakes itself by a message to the
    // window, and when a key ends the program at once the window can be gone before the X server
    // takes that message; its BadWindow then ends the program with exit code 1 at SDL's exit.
    pollfd socket{window_->EventSocket(), POLLIN, 0};
    ::poll(&socket, 1, milliseconds);
    if (SDL_PollEvent(&event) != 1) return false;
  }
  HandleEvent(event);
  return true;
}

void DesktopHost::WaitUntil(Ticks deadline) {
  FlushConsole();
  OpenConsoleWindow();
  // A changed picture is shown as soon as the program waits after drawing it, as the VGA's beam
  // showed new pixels within the frame they were drawn in; once a frame at most, so a picture
  // changed again within the same frame is shown at the next retrace.
  const Ticks firstRetrace = NextRetraceStart(Now());
  bool showPending = window_ && FrameChanged();
  if (showPending && !PresentedThisFrame()) {
    ShowFrame();
    showPending = false;
  }
  if (!window_ || deadline <= Now() + kLongestSleptWait) {
    // A short wait is slept through: the program looks at the keys after it, and that reading of
    // SDL's queue takes what came meanwhile (the keys are read only there in any case).
    if (window_) ReadWindowEventsIfDue();
    if (showPending && firstRetrace <= deadline) {
      SleepUntil(firstRetrace);
      ShowFrame();
    }
    SleepUntil(deadline);
    return;
  }
  // A longer one wakes for the window's events (a close, an uncovered window). SDL's queue is read
  // at the start and after a wait that brought an event: a wait that timed out has just read the
  // queue itself, and one of under 2 ms is a plain sleep.
  bool eventsMayWait = true;
  for (;;) {
    if (window_ && eventsMayWait) {
      PumpWindowEvents();
    } else if (window_) {
      for (const Keystroke& key : typematic_.TakeDueRepeats(Now())) PushKey(key);
    }
    const Ticks now = Now();
    if (showPending && now >= firstRetrace && window_) {
      ShowFrame();
      showPending = false;
    }
    if (frame_.TextShown() && !showPending) ShowFrameIfChanged();  // the cursor blinks on
    if (now >= deadline) return;
    if (!window_) {
      SleepUntil(deadline);
      continue;
    }
    Ticks wake = deadline;
    if (showPending) wake = std::min(wake, firstRetrace);
    wake = frame_.WakeForBlink(wake, Now());
    if (auto repeat = typematic_.NextRepeatAt()) wake = std::min(wake, std::max(*repeat, now));
    eventsMayWait = WaitForWindowEvent(wake);
  }
}

void DesktopHost::WaitForKeystroke() {
  FlushConsole();
  OpenConsoleWindow();
  if (!window_) {
    ReadTerminalKeys(keyParser_.Pending() ? TerminalKeyParser::kEscapeWaitMilliseconds : -1);
    if (machine_->keyboard().Empty() && terminal_.InputEnded() && !keyParser_.Pending()) {
      // No key can come any more: the read fails as the run time reports it.
      RaiseRunTimeError(kErrorDiskReadError, "GetKey");
    }
    return;
  }
  PumpWindowEvents();
  if (!machine_->keyboard().Empty()) return;
  ShowFrameIfChanged();
  Ticks wake = frame_.WakeForBlink(Now() + kLongestKeyWait, Now());
  if (auto repeat = typematic_.NextRepeatAt()) wake = std::min(wake, *repeat);
  WaitForWindowEvent(wake);
  if (window_) PumpWindowEvents();
}

void DesktopHost::PollInput() {
  OpenConsoleWindow();
  if (window_) {
    ReadWindowEventsIfDue();
  } else {
    FlushConsole();
    ReadTerminalKeys(0);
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

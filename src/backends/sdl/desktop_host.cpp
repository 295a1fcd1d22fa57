#include "backends/sdl/desktop_host.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

#include "backends/sdl/desktop_speakers.h"
#include "backends/sdl/sdl_gamepads.h"
#include "backends/sdl/screenshot_writer.h"
#include "backends/sdl/sdl_key_translation.h"
#include "backends/terminal/cp437.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"

namespace tipsnake {

namespace {

// A quiet menu frame does little but read SDL's queue (desktop_window.cpp reads it at most once a
// millisecond): waits of up to about a tick (the menu's 15 ms, a retrace) sleep without waking
// for events.
constexpr Ticks kLongestSleptWait = 20 * kTicksPerMillisecond;

std::chrono::nanoseconds DurationOf(Ticks t) {
  // Split so the product stays within 64 bits for any run time.
  const Ticks seconds = t / kTicksPerSecond, rest = t % kTicksPerSecond;
  return std::chrono::seconds(seconds) + std::chrono::nanoseconds(rest * 1'000'000'000 / kTicksPerSecond);
}

}  // namespace

DesktopHost::DesktopHost(Options options)
    : options_(options),
      renderer_(TerminalRenderer::Options{terminal_.OutputIsTerminal(),
                                          !(terminal_.InputIsTerminal() && terminal_.OutputIsTerminal()),
                                          terminal_.WindowSize().columns, terminal_.WindowSize().rows}) {
  // With the console in the window the terminal is left as it is: nothing is written to it.
  if (!ConsoleInWindow()) terminal_.SetRestoreSequence(renderer_.RestoreSequence());
  if (options_.settingsFile) settingsKeeper_ = WindowSettingsKeeper(*options_.settingsFile, options_.storedSettings);
}

DesktopHost::~DesktopHost() {
  machine_ = nullptr;  // the Machine is gone before its host
  Shutdown();
}

ConsoleSink* DesktopHost::Console() {
  if (ConsoleInWindow()) return &windowConsole_;
  return &renderer_;
}

AudioOutput* DesktopHost::Audio() {
  if (!audioOpened_) {
    audioOpened_ = true;
    audio_ = OpenDesktopSpeakers();
    audioMissing_ = audio_ == nullptr;
  }
  return audio_.get();
}

void DesktopHost::Shutdown() {
  if (audio_ && audio_->Lost()) audioLost_ = true;
  audio_.reset();
  KeepWindowSettings(true);
  gamepads_.reset();
  FinishScreenshots();
  window_.reset();
  if (!ConsoleInWindow()) {
    if (machine_) renderer_.Finish(machine_->console());
    FlushConsole();
  }
  terminal_.Restore();
  // Said once the terminal is itself again, so the line does not break the drawn console.
  if (audioMissing_) {
    audioMissing_ = false;
    std::cerr << "tipsnake: no sound output was found, so the sound card played unheard" << std::endl;
  }
  if (audioLost_) {
    audioLost_ = false;
    std::cerr << "tipsnake: the sound output went away during the game, so the sound card played on unheard"
              << std::endl;
  }
  if (const std::string failure = settingsKeeper_.TakeFailure(); !failure.empty()) {
    std::cerr << "tipsnake: " << failure << std::endl;
  }
  SayScreenshotFailures();
}

Ticks DesktopHost::Now() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  const auto n = static_cast<Ticks>(ns);
  return n / 1'000'000'000 * kTicksPerSecond + n % 1'000'000'000 * kTicksPerSecond / 1'000'000'000;
}

TimeOfDay DesktopHost::LocalTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  const int hundredths = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, std::clamp(hundredths, 0, 99)};
}

void DesktopHost::FlushConsole() {
  if (ConsoleInWindow()) return;  // the window shows the console at its next frame
  bool wrote = false;
  if (renderer_.HasOutput()) {
    terminal_.Write(renderer_.TakeOutput());
    wrote = true;
  }
  // A resized terminal, or one given back to the program after a stop, is drawn anew for its size
  // (the console, or the notice of the size it needs).
  if (machine_ && terminal_.TakeRedraw()) {
    const TerminalDevice::Size size = terminal_.WindowSize();
    if (terminal_.TakeResume()) {
      renderer_.Resumed(size.columns, size.rows, machine_->console());
    } else {
      renderer_.Resized(size.columns, size.rows, machine_->console());
    }
    terminal_.Write(renderer_.TakeOutput());
    wrote = true;
  }
  if (wrote) terminal_.SetRestoreSequence(renderer_.RestoreSequence());
}

// ---- waiting ----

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

std::optional<std::string> DesktopHost::ReadTypedLine() {
  if (options_.firstTypedLine) {
    std::string line = std::move(*options_.firstTypedLine);
    options_.firstTypedLine.reset();
    if (!ConsoleInWindow()) renderer_.EchoNextTypedLine();  // nobody typed it on the terminal
    return line;
  }
  if (ConsoleInWindow()) return ReadLineInWindow();
  renderer_.SyncCursor();
  FlushConsole();
  std::optional<std::string> line = terminal_.ReadLine([this] { FlushConsole(); });
  if (!line) return std::nullopt;
  return Utf8ToCp437(*line);
}

// ---- the terminal's keys ----

void DesktopHost::ReadTerminalKeys(int timeoutMs) {
  terminal_.UseRawKeys();
  renderer_.SyncCursor();
  FlushConsole();
  std::string bytes;
  const bool open = terminal_.Read(bytes, timeoutMs);
  std::vector<Keystroke> keys;
  const Ticks now = Now();
  for (char b : bytes) keyParser_.Feed(static_cast<std::uint8_t>(b), keys);
  if (!bytes.empty()) lastTerminalByteAt_ = now;
  // An Escape that nothing followed within the wait is the Escape key itself.
  if (keyParser_.Pending() && (!open || (bytes.empty() && now >= lastTerminalByteAt_ +
                                                                   TerminalKeyParser::kEscapeWaitMilliseconds *
                                                                       kTicksPerMillisecond))) {
    keyParser_.Timeout(keys);
  }
  for (const Keystroke& key : keys) PushKey(key);
}

}  // namespace tipsnake

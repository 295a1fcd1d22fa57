// The desktop machine itself: made with its options, ended with the terminal given back and what
// went wrong said; its clocks, and the speakers opened when the sound card first asks for them.
#include "backends/sdl/desktop_host.h"

#include <time.h>

#include <algorithm>
#include <ctime>
#include <iostream>

#include "backends/sdl/audio/desktop_speakers.h"
#include "backends/sdl/input/sdl_gamepads.h"
#include "backends/sdl/screenshots/screenshot_writer.h"
#include "dos/machine.h"

namespace tipsnake {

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
    audio_ = OpenDesktopSpeakers(&audioWhyNot_);
    audioMissing_ = audio_ == nullptr;
  }
  return audio_.get();
}

void DesktopHost::Shutdown() {
  if (audio_ && audio_->Lost()) audioLost_ = true;
  if (options_.verbose) {
    soundWay_ = audio_          ? "the sound went " + audio_->Description()
                : audioOpened_ ? "no sound output could be opened: " + audioWhyNot_
                               : "no sound card was chosen, so no sound output was opened";
  }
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
  if (!soundWay_.empty()) {
    std::cerr << "tipsnake: " << soundWay_ << std::endl;
    soundWay_.clear();
    options_.verbose = false;  // said once, however often the host is shut down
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

}  // namespace tipsnake

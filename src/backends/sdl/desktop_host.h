#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "backends/host.h"
#include "backends/sdl/sdl_window.h"
#include "backends/sdl/typematic.h"
#include "backends/terminal/terminal_device.h"
#include "backends/terminal/terminal_key_parser.h"
#include "backends/terminal/terminal_renderer.h"
#include "pc/keyboard_buffer.h"

union SDL_Event;

namespace tipsnake {

class SdlAudio;

// The exit code when the 320 by 200 mode is set and no window can be opened for it.
inline constexpr int kExitNoDisplay = 69;

// The desktop machine: the text console on the terminal the program was started from, the
// 320 by 200 mode in an SDL window (opened when the program sets mode 0x13, closed by mode 3),
// a monotonic clock, and waits that sleep while the window keeps handling its events. Keys come
// from the window while it is open, from the terminal otherwise. The sound device, when there
// is one, is held here as well.
class DesktopHost : public Host {
 public:
  struct Options {
    std::optional<PresentPath> presentPath;  // chosen by the machine when not given
  };
  DesktopHost() : DesktopHost(Options{}) {}
  explicit DesktopHost(Options options);
  ~DesktopHost() override;

  void Attach(Machine& machine) override { machine_ = &machine; }
  ConsoleSink* Console() override { return &renderer_; }
  Ticks Now() override;
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override;
  void VideoModeSet(std::uint8_t mode) override;
  void RetraceBegan() override;
  TimeOfDay LocalTime() override;
  // The speakers, opened the first time the sound card asks for them (a run without sound never
  // opens the device); null when there is no audio device.
  AudioOutput* Audio() override;

  // Closes the window and gives the terminal back as it was; the destructor does it too.
  void Shutdown();

  // For measurements.
  std::uint64_t FramesPresented() const { return framesPresented_; }
  const SdlWindow* Window() const { return window_.get(); }

  // Watchers for the measuring programs in bench/ (the game sets none), called with the
  // monotonic time of the moment: a key press from the window has just gone into the keyboard
  // buffer; a frame has just been presented in the window.
  struct Observers {
    std::function<void(std::chrono::steady_clock::time_point, Keystroke)> keyQueued;
    std::function<void(std::chrono::steady_clock::time_point)> framePresented;
  };
  void SetObservers(Observers observers) { observers_ = std::move(observers); }

 private:
  void FlushConsole();
  void PumpWindowEvents();
  // Reads SDL's queue unless it was read within the last millisecond.
  void ReadWindowEventsIfDue();
  void HandleEvent(const SDL_Event& event);
  void PushKey(Keystroke key);
  void PushWindowKey(Keystroke key);  // a press or a typed character, not a typematic repeat
  bool FrameChanged() const;
  void ShowFrame();
  void ShowFrameIfChanged();
  // Sleeps until `until` or the next window event, and handles that event. True when an event
  // came (more may be queued); false when the time ran out.
  bool WaitForWindowEvent(Ticks until);
  void SleepUntil(Ticks until);
  // Reads what the terminal sends for keys, waiting up to `timeoutMs` (negative: no limit).
  void ReadTerminalKeys(int timeoutMs);

  Options options_;
  std::unique_ptr<SdlAudio> audio_;
  bool audioOpened_ = false;
  bool audioMissing_ = false;  // the card asked for speakers and none could be opened
  bool audioLost_ = false;     // the speakers went away after they were opened
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  TerminalDevice terminal_;
  TerminalRenderer renderer_;
  TerminalKeyParser keyParser_;
  Ticks lastTerminalByteAt_ = 0;
  std::unique_ptr<SdlWindow> window_;
  Ticks queueReadAt_ = 0;  // when SDL's queue was last read
  bool queueReadValid_ = false;
  Typematic typematic_;
  bool textOfPressTaken_ = false;  // the key press gave its keystroke: its text is not typed again
  std::uint8_t scanCodeOfPress_ = 0;
  Machine* machine_ = nullptr;
  // The frame the window shows, to tell when the picture or the palette changed.
  std::array<std::uint8_t, 64000> shown_{};
  std::uint64_t shownDacGeneration_ = 0;
  bool shownValid_ = false;
  std::uint64_t framesPresented_ = 0;
  Observers observers_;
};

}  // namespace tipsnake

#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/host.h"
#include "backends/sdl/window/sdl_window.h"
#include "backends/sdl/window/window_settings_keeper.h"
#include "backends/terminal/terminal_device.h"
#include "backends/terminal/terminal_key_parser.h"
#include "backends/terminal/terminal_renderer.h"
#include "monitor/console_writes.h"
#include "monitor/shown_frame.h"
#include "pc/keyboard_buffer.h"
#include "pc/typematic.h"

union SDL_Event;

namespace tipsnake {

class DesktopSpeakers;
class SdlGamepads;
class ScreenshotWriter;
struct PadKeyChange;

// The exit code when the window is needed (for mode 0x13, or for the console in the window) and
// none can be opened.
inline constexpr int kExitNoDisplay = 69;

// Where the text console is shown: on the terminal the program was started from, or in the
// game's window as the VGA's 80 by 25 text mode, as on the PC's own monitor.
enum class ConsolePlace { kTerminal, kWindow };

// The desktop machine: the 320 by 200 mode in an SDL window, a monotonic clock, and waits that
// sleep while the window keeps handling its events. The text console is either on the terminal
// the program was started from (then the window opens when the program sets mode 0x13 and
// closes with mode 3; keys come from the window while it is open, from the terminal otherwise)
// or in the window itself (then the window opens when the program first shows something and
// stays until the end; every key and typed line comes from it). The sound device, when there
// is one, is held here as well.
class DesktopHost : public Host {
 public:
  struct Options {
    std::optional<PresentPath> presentPath;  // chosen by the machine when not given
    ConsolePlace console = ConsolePlace::kTerminal;
    WindowStart window;
    // Typed as the first line the program reads (the sound card's answer), shown as if typed.
    std::optional<std::string> firstTypedLine;
    // Where the player's changes of the window are kept (not given: they are not kept), and the
    // settings that file held at the start.
    std::optional<std::filesystem::path> settingsFile;
    DesktopSettings storedSettings;
    // Game controllers steer as the arrows, Enter and Escape; false: none is opened.
    bool gamepad = true;
    // Says at the end which way the sound went (--verbose), for a player's bug report.
    bool verbose = false;
  };
  DesktopHost() : DesktopHost(Options{}) {}
  explicit DesktopHost(Options options);
  ~DesktopHost() override;

  void Attach(Machine& machine) override { machine_ = &machine; }
  ConsoleSink* Console() override;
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

  // With the console in the window, once the program has ended: when it wrote text that no key
  // has answered yet (the farewell, a start-up failure, a run-time error report, even one written
  // in the graphics mode), the window shows the text screen until a key is pressed or the window
  // is closed (on the PC the DOS prompt would have followed it). A screen the player has just
  // left with a key (the manual's Escape) is not held.
  void HoldTextScreen();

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
  // The longest a wait for a keystroke sleeps: its callers look again after it.
  static constexpr Ticks kLongestKeyWait = 500 * kTicksPerMillisecond;
  bool ConsoleInWindow() const { return options_.console == ConsolePlace::kWindow; }

  // ---- the window and its frames (desktop_host_window.cpp) ----
  // Opens the window and shows the current frame in it; without a display the program ends with
  // kExitNoDisplay.
  void OpenWindow();
  bool FrameChanged() { return frame_.Changed(*machine_, Now()); }
  // True when a frame was presented since the last retrace began.
  bool PresentedThisFrame();
  void ShowFrame();
  void ShowFrameIfChanged();
  // ---- the window's events (desktop_host_events.cpp) ----
  void PumpWindowEvents();
  // Reads SDL's queue unless it was read within the last millisecond.
  void ReadWindowEventsIfDue();
  void HandleEvent(const SDL_Event& event);
  void PushKey(Keystroke key);
  void PushWindowKey(Keystroke key);  // a press or a typed character, not a typematic repeat
  // ---- the console in the window (desktop_host_console.cpp) ----
  // Opens the window the console is shown in, when it is not open yet; without a display the
  // program ends with kExitNoDisplay.
  void OpenConsoleWindow();
  // The typed line in the window: shown as typed, Backspace takes back, Enter ends it.
  std::optional<std::string> ReadLineInWindow();
  // ---- the waits (desktop_host_waits.cpp) ----
  // Sleeps until `until` or the next window event, and handles that event. True when an event
  // came (more may be queued); false when the time ran out.
  bool WaitForWindowEvent(Ticks until);
  void SleepUntil(Ticks until);
  // The longest a wait for the window's events may sleep: controllers are read only when SDL's
  // queue is, so while one is attached a wait looks at them often; a screenshot being written,
  // and the title's note, are looked at when due too.
  int LongestEventWait(int milliseconds);
  // ---- the terminal (desktop_host_terminal.cpp) ----
  void FlushConsole();
  // Reads what the terminal sends for keys, waiting up to `timeoutMs` (negative: no limit).
  void ReadTerminalKeys(int timeoutMs);
  // ---- the window's settings (window/desktop_host_window_settings.cpp) ----
  // What a new window starts as, Alt+Enter, F11, a move or resize.
  void NoteWindowOpened();
  void SwitchFullScreen();
  void SwitchScaleMode();
  void NoteWindowMovedOrResized(std::uint8_t windowEvent, int first, int second);
  // Writes the changes to the settings file once the window has been quiet for a moment, or
  // `atOnce` (at the end, and before the window closes).
  void KeepWindowSettings(bool atOnce);
  // ---- game controllers (input/desktop_host_gamepads.cpp) ----
  void OpenGamepads();
  // The pad's key presses and releases, into the keyboard buffer and the typematic as the
  // keyboard's own keys go.
  void PressPadKeys(const std::vector<PadKeyChange>& changes);
  // ---- screenshots (screenshots/desktop_host_screenshots.cpp) ----
  // F12: the next frame is presented, and then written to the pictures folder.
  void AskForScreenshot();
  // Right after a present: hands the frame just shown to the writer when one was asked for.
  void TakeScreenshotIfAsked();
  // Shows how the written screenshots went in the window's title, for two seconds.
  void NoteScreenshotResults();
  // At the end: the screenshots still queued are written, and their failures said with the rest.
  void FinishScreenshots();
  void SayScreenshotFailures();

  Options options_;
  std::unique_ptr<SdlGamepads> gamepads_;
  std::unique_ptr<ScreenshotWriter> screenshots_;
  bool screenshotAsked_ = false;
  std::optional<Ticks> titleNoteUntil_;  // when the window's title is its own again
  std::vector<std::string> screenshotFailures_;  // said on standard error at the end
  std::unique_ptr<DesktopSpeakers> audio_;
  bool audioOpened_ = false;
  bool audioMissing_ = false;  // the card asked for speakers and none could be opened
  std::string audioWhyNot_;    // why not, as the outputs said it
  std::string soundWay_;       // which way the sound went, said at the end with --verbose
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
  // What the program writes on the console while it is shown in the window.
  ConsoleWrites windowConsole_;
  // The console's writes as of the last key from the window or the last switch to mode 0x13:
  // what was written after it is still to be read.
  std::uint64_t writesAnswered_ = 0;
  bool windowClosed_ = false;  // the player closed the window
  // The frame the window shows: the text mode or mode 0x13, to tell when it changed.
  ShownFrame frame_;
  std::uint64_t framesPresented_ = 0;
  Ticks lastPresentFrame_ = 0;  // the number of the frame (retrace to retrace) of the last present
  Observers observers_;
  WindowSettingsKeeper settingsKeeper_;
};

}  // namespace tipsnake

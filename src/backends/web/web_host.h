#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/host.h"
#include "backends/web/web_keyboard.h"
#include "backends/web/web_replay_pace.h"
#include "dos/text_console.h"
#include "monitor/console_writes.h"
#include "monitor/dac_colours.h"
#include "monitor/frame_damage.h"
#include "monitor/shown_frame.h"

namespace tipsnake {

// The sound card's output played through the page's Web Audio: each transfer whole, resampled
// by the browser to its output rate; the speaker switch is a gain of 0 or 1.
class WebAudio : public AudioOutput {
 public:
  void StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) override;
  void StopTransfer() override;
  void SetSpeaker(bool on) override;
};

// The browser machine: the 320 by 200 mode and the text screen in the page's canvas, the
// page's monotonic clock (run faster, slower or stopped at the pace a watched replay is shown at), keys from its key events, and waits that give the browser its turn
// (the program is suspended there and resumed by the browser's timer), so the page stays
// responsive. The high-score file is kept in the browser's storage whenever the program has
// written it.
class WebHost : public Host {
 public:
  WebHost();

  void Attach(Machine& machine) override { machine_ = &machine; }
  ConsoleSink* Console() override { return &consoleWrites_; }
  Ticks Now() override;
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override;
  void VideoModeSet(std::uint8_t mode) override;
  void RetraceBegan() override;
  TimeOfDay LocalTime() override;
  AudioOutput* Audio() override { return &audio_; }

  // The program has ended: its last screen stays in the page and the high scores are kept.
  void Finish(int exitCode);
  // The first line the program reads is `line`, as if typed (the address's --sound-card N).
  void AnswerFirstTypedLine(std::string line) { firstTypedLine_ = std::move(line); }

 private:
  // The longest a wait for a keystroke gives the browser before its caller looks again.
  static constexpr Ticks kLongestKeyWait = 500 * kTicksPerMillisecond;
  // A program that looks at the keys without waiting gives the browser its turn this often (by
  // the page's clock).
  static constexpr double kLongestBusyStretchMs = 50;
  // How often the high-score file is looked at for changes.
  static constexpr Ticks kScoreLookGap = 500 * kTicksPerMillisecond;
  // The longest turn the browser gets while a replay is paused (a new pace ends it at once).
  static constexpr double kPausedTurnMs = 250;

  // Gives the browser its turn for up to `until` (or a key press, with `wakeOnKey`), then takes
  // the keys that came meanwhile.
  void GiveTurn(Ticks until, bool wakeOnKey);
  void TakeKeys();
  // The page's milliseconds since the start, unscaled; the pace the page chose for a replay.
  double RealMs() const;
  void TakePace();
  // When a wait for a key gives the program its turn again: the next blink, repeat or look.
  Ticks KeyWaitEnd();
  void ShowFrame();
  void ShowFrameIfChanged();
  void PublishScreenIfChanged();
  void KeepScoresIfDue();

  double startMs_ = 0;
  Machine* machine_ = nullptr;
  WebAudio audio_;
  ReplayPace pace_;
  // What the program writes on the console, to tell when the page's copy is out of date.
  ConsoleWrites consoleWrites_;
  ShownFrame frame_{true};
  WebKeyboard keyboard_;
  FrameDamage damage_;
  PixelPalette colours_{};  // in the canvas's byte order
  bool coloursKnown_ = false;
  std::uint64_t coloursDacGeneration_ = 0;
  std::vector<std::uint32_t> rgba_;  // the canvas's picture, in the canvas's byte order
  double lastTurnRealMs_ = 0;
  Ticks scoresLookedAt_ = 0;
  std::uint64_t publishedWrites_ = ~std::uint64_t{0};
  std::uint8_t publishedMode_ = 0xFF;
  std::string publishedTyping_;
  std::optional<std::string> firstTypedLine_;
};

}  // namespace tipsnake

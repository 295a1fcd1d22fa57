#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dos/machine.h"
#include "monitor/present_geometry.h"
#include "monitor/text_screen_picture.h"

namespace tipsnake {

// What the monitor shows of the machine, frame by frame: mode 0x13's picture from the display
// window, or the text screen drawn from the console (the line being typed at its cursor, the
// cursor and the characters blinking), through the DAC. A host looks whether the frame looks
// different from the one it showed last, and takes it when it shows it.
class ShownFrame {
 public:
  struct Picture {
    const std::uint8_t* pixels = nullptr;  // size.width * size.height palette indexes
    PictureSize size;
  };

  explicit ShownFrame(bool textShown = false) : textShown_(textShown) {}

  // Whether the monitor shows the text mode (otherwise mode 0x13's picture).
  bool TextShown() const { return textShown_; }
  void ShowText(bool text) { textShown_ = text; }
  // Nothing is known to be shown: the next look finds the frame changed.
  void Forget() { valid_ = false; }
  // The same, and the text screen is drawn whole again (a new window).
  void ForgetAll() {
    valid_ = false;
    textScreen_.Forget();
  }

  // True when the frame at `now` looks different from the one taken last: another picture or
  // DAC, or in the text mode a changed cell, cursor or blink.
  bool Changed(Machine& machine, Ticks now);
  // Takes the frame at `now` as the one shown, and gives its picture.
  Picture Take(Machine& machine, Ticks now);
  // The picture taken last.
  Picture Shown() const;

  // The console as the text screen shows it: with the line being typed, while one is.
  const TextConsole& Console(Machine& machine) const { return typing_ ? *typing_ : machine.console(); }
  // The line typed so far shows at the cursor of `console`, as DOS echoes it; the console itself
  // gets the line when it is ended.
  void ShowTyping(const TextConsole& console, std::string_view line);
  void StopTyping() { typing_.reset(); }
  // The console with the line being typed on it, while one is.
  const std::optional<TextConsole>& Typing() const { return typing_; }

  // When blinking next changes the text screen.
  static Ticks NextBlinkAt(Ticks now);
  // `wake`, or earlier when the text screen's blinking changes it before then: how long a wait
  // may sleep and still show the blink.
  Ticks WakeForBlink(Ticks wake, Ticks now) const;

 private:
  // The text screen drawn for the frame at `now`; true when a cell changed.
  bool DrawTextScreen(Machine& machine, Ticks now);

  bool textShown_;
  TextScreenPicture textScreen_;
  std::optional<TextConsole> typing_;
  // The picture of mode 0x13 taken last, to tell when the display window changed.
  std::array<std::uint8_t, 64000> shown_{};
  std::uint64_t shownDacGeneration_ = 0;
  bool valid_ = false;
};

}  // namespace tipsnake

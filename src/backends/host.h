#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/audio_output.h"
#include "pc/clock.h"

namespace tipsnake {

class Machine;
class ConsoleSink;

// What the machine around the emulated PC provides: a clock, a way to wait, input, and the
// places where the picture and the console are shown. Backends implement it (the desktop with
// its window and terminal, the headless test machine); game code never sees a backend.
class Host {
 public:
  virtual ~Host() = default;

  // Called once by the Machine it serves, before anything else.
  virtual void Attach(Machine& machine) = 0;
  // Where console output goes (may be null: nothing shown).
  virtual ConsoleSink* Console() = 0;

  // The current time in dot-clock ticks since the program started.
  virtual Ticks Now() = 0;
  // Returns when Now() >= deadline. Meanwhile keys that arrive go into the keyboard buffer.
  virtual void WaitUntil(Ticks deadline) = 0;
  // Returns when a keystroke is in the keyboard buffer (or after some time has passed; callers
  // check again). A headless run whose script has no key left ends the run here.
  virtual void WaitForKeystroke() = 0;
  // Takes the keys that arrived since the last call into the keyboard buffer, without waiting.
  virtual void PollInput() = 0;
  // One line typed on the console, without its line end; nullopt when the input has ended.
  virtual std::optional<std::string> ReadTypedLine() = 0;

  // The BIOS has set a video mode: 0x13 shows the display window, 3 the text console.
  virtual void VideoModeSet(std::uint8_t mode) = 0;
  // A vertical retrace has begun: the frame in the display window is what the monitor shows now.
  virtual void RetraceBegan() = 0;

  virtual TimeOfDay LocalTime() = 0;

  // The sound output, or null when none can be opened; the card then answers at 220 all the same
  // and plays unheard. Asked for the first time when the program first talks to the card.
  virtual AudioOutput* Audio() { return nullptr; }

  // A game has ended with this promille, in Hard mode or Easy (told for recorded sessions and
  // the hall of fame's replays; nothing else uses it).
  virtual void GameOver(double promille, bool hard) {
    (void)promille;
    (void)hard;
  }
};

}  // namespace tipsnake

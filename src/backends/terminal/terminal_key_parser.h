#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/keyboard_buffer.h"
#include "pc/pc_keyboard_layout.h"

namespace tipsnake {


// Turns the bytes a terminal sends for key presses into PC keystrokes: the escape sequences of
// the arrow, editing and function keys become extended keys (character 0 with the scan code),
// Enter is 13, Backspace (DEL or BS) is 8, UTF-8 characters become their PC character code, and
// an Escape byte that nothing follows within a short wait is the Escape key.
class TerminalKeyParser {
 public:
  // How long an Escape byte waits for the rest of a sequence.
  static constexpr int kEscapeWaitMilliseconds = 50;

  void Feed(std::uint8_t byte, std::vector<Keystroke>& keys);
  // Nothing followed in time: a pending Escape is the Escape key, an unfinished sequence is dropped.
  void Timeout(std::vector<Keystroke>& keys);
  // True while the bytes seen so far may be the start of a longer sequence.
  bool Pending() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEscape, kControlSequence, kSingleShift, kUtf8 };
  void FinishControlSequence(std::uint8_t final, std::vector<Keystroke>& keys);
  void Character(std::uint8_t character, std::vector<Keystroke>& keys);

  State state_ = State::kGround;
  std::string parameters_;
  char32_t codePoint_ = 0;
  int continuationBytes_ = 0;
  bool afterCarriageReturn_ = false;
};

}  // namespace tipsnake

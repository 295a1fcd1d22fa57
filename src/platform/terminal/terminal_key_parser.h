#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard_buffer.h"

namespace tipsnake {

// The scan code of the key that types a character on a US PC keyboard (0 when no key does).
std::uint8_t ScanCodeOfCharacter(std::uint8_t character);

// PC scan codes of the extended keys a terminal can send.
namespace scan {
inline constexpr std::uint8_t kTab = 0x0F;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
}  // namespace scan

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

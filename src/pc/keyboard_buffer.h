#pragma once
#include <array>
#include <cstdint>

namespace tipsnake {

// One keystroke as the BIOS stores it: the character code and the keyboard scan code.
// Extended keys (arrows, function keys, ...) have character code 0.
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  bool operator==(const Keystroke&) const = default;
};

// PC scan codes of the keys the game and the front ends need by name.
namespace scan {
inline constexpr std::uint8_t kEscape = 0x01;
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kDown = 80;
}  // namespace scan

// The BIOS keyboard buffer: a ring of 16 words of which one always stays free, so it holds 15
// keystrokes; a key pressed while it is full is lost (the BIOS beeps).
class KeyboardBuffer {
 public:
  static constexpr int kCapacity = 15;

  bool Push(Keystroke key);
  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  Keystroke Pop();
  void Clear() { head_ = tail_ = 0, count_ = 0; }

 private:
  std::array<Keystroke, kCapacity> ring_{};
  int head_ = 0, tail_ = 0, count_ = 0;
};

}  // namespace tipsnake

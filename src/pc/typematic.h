#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/clock.h"
#include "pc/keyboard_buffer.h"

namespace tipsnake {

// The keyboard's typematic repeat as the PC sets it up: a key held down types again after
// 500 ms, then 10.9 times a second. Only the key pressed last repeats.
inline constexpr Ticks kTypematicDelay = 500 * kTicksPerMillisecond;
inline constexpr Ticks kTypematicPeriod = kTicksPerSecond * 10 / 109;  // 10.9 per second

// How many repeats a key held down since `pressedAt` has typed by `now`.
constexpr std::uint64_t TypematicRepeatsBy(Ticks pressedAt, Ticks now) {
  if (now < pressedAt + kTypematicDelay) return 0;
  return 1 + (now - pressedAt - kTypematicDelay) / kTypematicPeriod;
}

// When the n-th repeat (from 1) of a key pressed at `pressedAt` is typed.
constexpr Ticks TypematicRepeatAt(Ticks pressedAt, std::uint64_t n) {
  return pressedAt + kTypematicDelay + (n - 1) * kTypematicPeriod;
}

// The key held down and what it types, fed with presses and releases of physical keys.
class Typematic {
 public:
  // A key went down: it becomes the one that repeats, typing nothing until Bind says what.
  void Press(int physicalKey, Ticks at);
  // What the held key types (a key's text may arrive after its press).
  void Bind(Keystroke keystroke);
  // A key went up; only the held key's release stops the repeat.
  void Release(int physicalKey);
  // The keystrokes of the repeats that have come due by `now` and were not taken yet.
  std::vector<Keystroke> TakeDueRepeats(Ticks now);
  // When the next repeat comes due; nullopt when no key repeats.
  std::optional<Ticks> NextRepeatAt() const;

 private:
  std::optional<int> heldKey_;
  Ticks pressedAt_ = 0;
  std::uint64_t repeatsTaken_ = 0;
  std::vector<Keystroke> keystrokes_;
};

}  // namespace tipsnake

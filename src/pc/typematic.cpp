/*
 * Turns elapsed time into repeats of the held key: a press restarts the count, and polling returns
 * only repeats not yet taken.
 */
#include "pc/typematic.h"

namespace tipsnake {

void Typematic::Press(int physicalKey, Ticks at) {
  heldKey_ = physicalKey;
  pressedAt_ = at;
  repeatsTaken_ = 0;
  keystrokes_.clear();
}

void Typematic::Bind(Keystroke keystroke) {
  // Text arriving after the held key's release is dropped.
  if (heldKey_) keystrokes_.push_back(keystroke);
}

void Typematic::Release(int physicalKey) {
  if (heldKey_ == physicalKey) {
    heldKey_.reset();
    keystrokes_.clear();
  }
}

std::vector<Keystroke> Typematic::TakeDueRepeats(Ticks now) {
  std::vector<Keystroke> due;
  if (!heldKey_ || keystrokes_.empty()) return due;
  const std::uint64_t repeats = TypematicRepeatsBy(pressedAt_, now);
  // A late poll catches up: with 3 repeats due and 1 taken, the whole bound sequence is appended
  // twice.
  for (; repeatsTaken_ < repeats; ++repeatsTaken_) due.insert(due.end(), keystrokes_.begin(), keystrokes_.end());
  return due;
}

std::optional<Ticks> Typematic::NextRepeatAt() const {
  if (!heldKey_ || keystrokes_.empty()) return std::nullopt;
  return TypematicRepeatAt(pressedAt_, repeatsTaken_ + 1);
}

}  // namespace tipsnake

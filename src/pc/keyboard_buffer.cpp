/*
 * Push fills at the tail and Pop drains at the head; when the two indices meet, only the count
 * tells full from empty.
 */
#include "pc/keyboard_buffer.h"

namespace tipsnake {

bool KeyboardBuffer::Push(Keystroke key) {
  if (count_ == kCapacity) return false;
  ring_[tail_] = key;
  tail_ = (tail_ + 1) % kCapacity;
  ++count_;
  return true;
}

Keystroke KeyboardBuffer::Pop() {
  if (count_ == 0) return {};
  const Keystroke key = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace tipsnake

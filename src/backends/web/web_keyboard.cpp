#include "backends/web/web_keyboard.h"

#include <algorithm>

#include "backends/web/web_key_translation.h"

namespace tipsnake {

int WebKeyboard::PhysicalKeyOf(std::string_view code) {
  const auto known = std::find(codes_.begin(), codes_.end(), code);
  if (known != codes_.end()) return static_cast<int>(known - codes_.begin());
  codes_.emplace_back(code);
  return static_cast<int>(codes_.size() - 1);
}

void WebKeyboard::Pressed(std::string_view code, std::string_view key, unsigned modifiers, Ticks at,
                          KeyboardBuffer& buffer) {
  TypeRepeatsDue(at, buffer);
  // Every key pressed, Shift too, becomes the one the typematic repeats.
  typematic_.Press(PhysicalKeyOf(code), at);
  // A full buffer drops the key, as the BIOS does; a key the PC has no keystroke for is ignored.
  if (auto keystroke = KeystrokeOfWebKey(code, key, modifiers)) {
    buffer.Push(*keystroke);
    typematic_.Bind(*keystroke);
  }
}

void WebKeyboard::Released(std::string_view code, Ticks at, KeyboardBuffer& buffer) {
  TypeRepeatsDue(at, buffer);
  typematic_.Release(PhysicalKeyOf(code));
}

void WebKeyboard::TypeRepeatsDue(Ticks now, KeyboardBuffer& buffer) {
  for (const Keystroke& keystroke : typematic_.TakeDueRepeats(now)) buffer.Push(keystroke);
}

}  // namespace tipsnake

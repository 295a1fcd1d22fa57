#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/typematic.h"
#include "pc/clock.h"
#include "pc/keyboard_buffer.h"

namespace tipsnake {

// The page's key events as the PC's keyboard types them: a press types its keystroke at once and,
// held down, types it again as the keyboard's typematic repeats it (after 500 ms, then 10.9 times
// a second), not as the browser's own auto-repeat would (the page passes no repeated key event
// on). The release of the held key stops it, and so does the page losing the focus, which keeps
// the releases from reaching it.
class WebKeyboard {
 public:
  // A key went down at `at`: its event's code, key and modifiers (see KeystrokeOfWebKey).
  void Pressed(std::string_view code, std::string_view key, unsigned modifiers, Ticks at, KeyboardBuffer& buffer);
  void Released(std::string_view code, Ticks at, KeyboardBuffer& buffer);
  void FocusLost() { typematic_ = Typematic{}; }
  // Types the repeats that have come due by `now`.
  void TypeRepeatsDue(Ticks now, KeyboardBuffer& buffer);
  // When the next repeat comes due; nullopt when no key repeats.
  std::optional<Ticks> NextRepeatAt() const { return typematic_.NextRepeatAt(); }

 private:
  // The key's number for the typematic: the codes are numbered in the order they are first seen.
  int PhysicalKeyOf(std::string_view code);

  Typematic typematic_;
  std::vector<std::string> codes_;
};

}  // namespace tipsnake

#pragma once
#include <cstddef>
#include <string>

#include "pc/keyboard_buffer.h"

namespace tipsnake {

// DOS's line input, as the windows that show the text console type it: up to 127 characters
// (more are refused, the PC beeps), Backspace takes back one, Escape the whole line.
inline constexpr std::size_t kLongestTypedLine = 127;

// Adds one keystroke to `line`; true when it is Enter, which ends the line.
inline bool TypeIntoLine(std::string& line, const Keystroke& key) {
  if (key.character == 13) return true;
  if (key.character == 8) {
    if (!line.empty()) line.pop_back();
  } else if (key.character == 27) {
    line.clear();
  } else if (key.character >= 32 && line.size() < kLongestTypedLine) {
    line.push_back(static_cast<char>(key.character));
  }
  return false;
}

}  // namespace tipsnake

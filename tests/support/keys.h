#pragma once
#include "pc/keyboard_buffer.h"

// The keystrokes the tests type, as the keyboard puts them into the BIOS buffer: the character
// code and the scan code (an arrow has character 0).
namespace tipsnake::testing {

inline constexpr Keystroke kUpArrow{0, scan::kUp}, kDownArrow{0, scan::kDown};
inline constexpr Keystroke kLeftArrow{0, scan::kLeft}, kRightArrow{0, scan::kRight};
inline constexpr Keystroke kEnterKey{13, scan::kEnter}, kEscapeKey{27, scan::kEscape};
inline constexpr Keystroke kBackspaceKey{8, scan::kBackspace}, kSpaceKey{' ', 0x39};

}  // namespace tipsnake::testing

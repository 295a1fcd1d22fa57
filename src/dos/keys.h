#pragma once
#include <cstdint>

namespace tipsnake {

// The key codes GetKey gives the program: a key with a character gives its character code, an
// extended key (the arrows) gives 0 and then its scan code.
inline constexpr std::uint8_t kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27;
inline constexpr std::uint8_t kKeyUp = 72, kKeyLeft = 75, kKeyRight = 77, kKeyDown = 80;

}  // namespace tipsnake

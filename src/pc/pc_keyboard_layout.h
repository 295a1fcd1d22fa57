#pragma once
#include <cstdint>

#include "pc/keyboard_buffer.h"

namespace tipsnake {

// The scan code of the key that types a character on a US PC keyboard (0 when no key does).
std::uint8_t ScanCodeOfCharacter(std::uint8_t character);

// PC scan codes of the other keys the front ends know by name.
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

}  // namespace tipsnake

#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keyboard_buffer.h"

namespace tipsnake {

// The modifier keys held with a key press in the page, as the page hands them over.
inline constexpr unsigned kWebShift = 1, kWebCtrl = 2, kWebAlt = 4, kWebAltGraph = 8;

// The keystroke a key press in the page gives on a PC, from the key event's `code` (the key's
// place on the keyboard: "KeyA", "ArrowUp", "Numpad8") and `key` (what it means in the layout:
// "a", "Ä", "ArrowUp", "Enter"). Enter 13, Escape 27, Backspace 8, Tab 9, Ctrl+letter 1..26,
// the arrows, editing and function keys as extended keys (0, then the scan code), the keypad as
// arrows when Num Lock is off (the page then names the arrow in `key`), a typed character as its
// PC character with the scan code of its key. nullopt for what a PC key press does not give:
// modifier keys alone, characters the PC cannot show, keys a PC keyboard does not have.
std::optional<Keystroke> KeystrokeOfWebKey(std::string_view code, std::string_view key, unsigned modifiers);

// The PC scan code (set 1) of the key at `code`; 0 for keys a PC keyboard does not have.
std::uint8_t PcScanCodeOfWebCode(std::string_view code);

}  // namespace tipsnake

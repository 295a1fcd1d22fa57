#pragma once
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/keyboard_buffer.h"

namespace tipsnake {

// The PC scan code (set 1, as the BIOS stores it) of a key of the window's keyboard; 0 for keys
// a PC keyboard does not have.
std::uint8_t PcScanCodeOf(SDL_Scancode key);

// The keystroke a key press gives on a PC when that is not a typed character: Enter 13,
// Escape 27, Backspace 8, Tab 9, Ctrl+letter 1..26, the arrows, editing and function keys as
// extended keys (0, then the scan code), the keypad's arrows when Num Lock is off. nullopt when
// the press types a character (its text arrives separately) or gives nothing.
// `modifiers` are SDL's KMOD_ bits.
std::optional<Keystroke> KeystrokeOfKeyPress(SDL_Scancode key, SDL_Keycode symbol, std::uint16_t modifiers);

// Alt+Enter switches the window between a window and the full screen; it is no key for the game.
bool IsFullScreenToggle(SDL_Scancode key, std::uint16_t modifiers);

// F11 (with any of Shift, Ctrl, Alt) switches how the picture fills the window; it is no key for
// the game either.
bool IsScaleModeKey(SDL_Scancode key);

// Shift, Ctrl, Alt and the lock keys type nothing and do not repeat.
bool IsModifierKey(SDL_Scancode key);

// The PC character codes of typed text (UTF-8): ASCII as it is, letters such as Ä, ö or é as
// the PC's character set has them; characters the PC cannot show are dropped.
std::vector<std::uint8_t> PcCharactersOfText(std::string_view utf8);

}  // namespace tipsnake

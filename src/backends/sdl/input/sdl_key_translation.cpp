/*
 * Translates what SDL reports about the keyboard into what a PC keyboard would have delivered. A
 * key press goes through KeystrokeOfKeyPress, which takes the scan code half of many of its
 * results from PcScanCodeOf. When it returns nullopt, a typed character has to come by the other
 * path, where PcCharactersOfText turns SDL's text into PC character codes. The window shortcuts
 * and modifier keys have tests of their own, which KeystrokeOfKeyPress does not consult. Nothing
 * here keeps state between calls, so a result depends on the arguments alone.
 */
#include "backends/sdl/input/sdl_key_translation.h"

#include "backends/terminal/cp437.h"
#include "backends/terminal/terminal_key_parser.h"

namespace tipsnake {

std::uint8_t PcScanCodeOf(SDL_Scancode key) {
  // Letters A..Z in SDL's (USB) order.
  constexpr std::uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return kLetters[key - SDL_SCANCODE_A];
  // SDL puts 0 after 9, as the PC's scan codes do, so one range covers all ten digits: 0 gives
  // 0x02 + 9 = 0x0B.
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return static_cast<std::uint8_t>(0x02 + key - SDL_SCANCODE_1);
  // F10 gives 0x3B + 9 = 0x44. The codes of F11 and F12 do not follow on from there, so the switch
  // below names them.
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return static_cast<std::uint8_t>(0x3B + key - SDL_SCANCODE_F1);
  switch (key) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    // From here on a keypad key shares the code of the editing key or arrow printed on it, so the
    // code alone does not tell the two apart.
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 0x38;
    default: return 0;
  }
}

namespace {

Keystroke Extended(std::uint8_t scanCode) { return Keystroke{0, scanCode}; }

// SDL numbers the keypad 1..9 and then 0, so the range ends at KP_0, not KP_9.
bool IsKeypadDigitOrPoint(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) || key == SDL_SCANCODE_KP_PERIOD;
}

// The extended codes of F1..F10 with Shift, Ctrl or Alt held, as the BIOS gives them.
std::uint8_t FunctionKeyCode(int n, std::uint16_t modifiers) {  // n = 1..12
  if (n <= 10) {
    // With several modifiers held, Alt wins over Ctrl and Ctrl over Shift. Ctrl+F3 gives 94 + 3 -
    // 1 = 96.
    const int base = (modifiers & KMOD_ALT) ? 104 : (modifiers & KMOD_CTRL) ? 94 : (modifiers & KMOD_SHIFT) ? 84 : 59;
    return static_cast<std::uint8_t>(base + n - 1);
  }
  // F11 and F12 have a block of their own with two codes for each modifier, hence the 11 taken
  // off: Alt+F12 gives 139 + 12 - 11 = 140.
  const int base = (modifiers & KMOD_ALT) ? 139 : (modifiers & KMOD_CTRL) ? 137 : (modifiers & KMOD_SHIFT) ? 135 : 133;
  return static_cast<std::uint8_t>(base + n - 11);
}

}  // namespace

// The checks run from fixed keys to modifier combinations and the first match returns, so Enter,
// Escape and Backspace give the same keystroke whatever modifiers are held.
std::optional<Keystroke> KeystrokeOfKeyPress(SDL_Scancode key, SDL_Keycode symbol, std::uint16_t modifiers) {
  const std::uint8_t scanCode = PcScanCodeOf(key);
  switch (key) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return Keystroke{13, scan::kEnter};
    case SDL_SCANCODE_ESCAPE: return Keystroke{27, scan::kEscape};
    case SDL_SCANCODE_BACKSPACE: return Keystroke{8, scan::kBackspace};
    // Shift+Tab has character 0 and keeps Tab's scan code, which is how a reader tells it from
    // plain Tab.
    case SDL_SCANCODE_TAB: return (modifiers & KMOD_SHIFT) ? Extended(scan::kTab) : Keystroke{9, scan::kTab};
    case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_END: case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE:
      return Extended(scanCode);
    default: break;
  }
  // F11 gets a keystroke here too; a caller that keeps it for the window has to ask IsScaleModeKey
  // itself.
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F12) {
    return Extended(FunctionKeyCode(key - SDL_SCANCODE_F1 + 1, modifiers));
  }
  // With Num Lock off the keypad's digits are its arrows and editing keys.
  if (IsKeypadDigitOrPoint(key) && !(modifiers & KMOD_NUM)) {
    // The middle key has no arrow or editing function, so it gives nothing here although
    // PcScanCodeOf knows a code for it.
    if (key == SDL_SCANCODE_KP_5) return std::nullopt;
    return Extended(scanCode);
  }
  // Ctrl with a letter (of the keyboard's layout) types the control code of that letter.
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && symbol >= SDLK_a && symbol <= SDLK_z) {
    // The character follows the layout and the scan code the key's position. On a German keyboard
    // Ctrl+Z gives 26 with 0x15, the code of the key that is Y on a US one.
    return Keystroke{static_cast<std::uint8_t>(symbol - SDLK_a + 1), scanCode};
  }
  // The left Alt with a letter is an extended key with the letter's scan code (the right Alt
  // stays AltGr, which types characters on many layouts).
  if ((modifiers & KMOD_LALT) && !(modifiers & KMOD_CTRL) && key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
    // Only the position counts here, not the layout's symbol: the key at A gives character 0 with
    // scan code 0x1E. With Ctrl held as well, neither this rule nor the one above applies and the
    // press falls through to nullopt.
    return Extended(scanCode);
  }
  return std::nullopt;
}

// Either Alt key counts. KeystrokeOfKeyPress still returns an ordinary Enter for this press, so
// this test has to come first if the game is not to see it.
bool IsFullScreenToggle(SDL_Scancode key, std::uint16_t modifiers) {
  return (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

bool IsScaleModeKey(SDL_Scancode key) { return key == SDL_SCANCODE_F11; }

bool IsModifierKey(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
      return true;
    default: return false;
  }
}

std::vector<std::uint8_t> PcCharactersOfText(std::string_view utf8) {
  std::vector<std::uint8_t> characters;
  for (char c : Utf8ToCp437(utf8)) {
    // char may be signed, and then é (0x82 in the PC's set) would be negative and fail the test
    // for 32 and above; the cast makes it 130.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 32 && byte != 127) characters.push_back(byte);  // control characters come as key presses
  }
  return characters;
}

}  // namespace tipsnake

#include "backends/web/web_key_translation.h"

#include <array>
#include <string>
#include <utility>

#include "backends/terminal/cp437.h"

namespace tipsnake {

namespace {

// The keys other than letters and digits, by the page's names for their places.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 52> kScanCodes{{
    {"Escape", 0x01}, {"Minus", 0x0C}, {"Equal", 0x0D}, {"Backspace", 0x0E}, {"Tab", 0x0F},
    {"BracketLeft", 0x1A}, {"BracketRight", 0x1B}, {"Enter", 0x1C}, {"NumpadEnter", 0x1C},
    {"ControlLeft", 0x1D}, {"ControlRight", 0x1D}, {"Semicolon", 0x27}, {"Quote", 0x28},
    {"Backquote", 0x29}, {"ShiftLeft", 0x2A}, {"Backslash", 0x2B}, {"Comma", 0x33}, {"Period", 0x34},
    {"Slash", 0x35}, {"NumpadDivide", 0x35}, {"ShiftRight", 0x36}, {"NumpadMultiply", 0x37},
    {"AltLeft", 0x38}, {"AltRight", 0x38}, {"Space", 0x39}, {"CapsLock", 0x3A}, {"NumLock", 0x45},
    {"ScrollLock", 0x46}, {"Home", 0x47}, {"Numpad7", 0x47}, {"ArrowUp", 0x48}, {"Numpad8", 0x48},
    {"PageUp", 0x49}, {"Numpad9", 0x49}, {"NumpadSubtract", 0x4A}, {"ArrowLeft", 0x4B}, {"Numpad4", 0x4B},
    {"Numpad5", 0x4C}, {"ArrowRight", 0x4D}, {"Numpad6", 0x4D}, {"NumpadAdd", 0x4E}, {"End", 0x4F},
    {"Numpad1", 0x4F}, {"ArrowDown", 0x50}, {"Numpad2", 0x50}, {"PageDown", 0x51}, {"Numpad3", 0x51},
    {"Insert", 0x52}, {"Numpad0", 0x52}, {"Delete", 0x53}, {"NumpadDecimal", 0x53}, {"IntlBackslash", 0x56},
}};

// Letters A..Z in the alphabet's order.
constexpr std::array<std::uint8_t, 26> kLetters = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

Keystroke Extended(std::uint8_t scanCode) { return Keystroke{0, scanCode}; }

// F1..F12 as a number, or 0.
int FunctionKeyNumber(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// The extended codes of F1..F12 with Shift, Ctrl or Alt held, as the BIOS gives them.
std::uint8_t FunctionKeyCode(int n, unsigned modifiers) {
  if (n <= 10) {
    const int base = (modifiers & kWebAlt) ? 104 : (modifiers & kWebCtrl) ? 94 : (modifiers & kWebShift) ? 84 : 59;
    return static_cast<std::uint8_t>(base + n - 1);
  }
  const int base = (modifiers & kWebAlt) ? 139 : (modifiers & kWebCtrl) ? 137 : (modifiers & kWebShift) ? 135 : 133;
  return static_cast<std::uint8_t>(base + n - 11);
}

bool IsMovementKeyName(std::string_view key) {
  return key == "ArrowUp" || key == "ArrowDown" || key == "ArrowLeft" || key == "ArrowRight" || key == "Home" ||
         key == "End" || key == "PageUp" || key == "PageDown" || key == "Insert" || key == "Delete";
}

}  // namespace

std::uint8_t PcScanCodeOfWebCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return kLetters[static_cast<std::size_t>(code[3] - 'A')];
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return static_cast<std::uint8_t>(code[5] == '0' ? 0x0B : 0x02 + (code[5] - '1'));
  }
  if (const int n = FunctionKeyNumber(code)) return static_cast<std::uint8_t>(n <= 10 ? 0x3B + n - 1 : 0x57 + n - 11);
  for (const auto& [name, scanCode] : kScanCodes) {
    if (name == code) return scanCode;
  }
  return 0;
}

std::optional<Keystroke> KeystrokeOfWebKey(std::string_view code, std::string_view key, unsigned modifiers) {
  const std::uint8_t scanCode = PcScanCodeOfWebCode(code);
  if (key == "Enter") return Keystroke{13, scan::kEnter};
  if (key == "Escape") return Keystroke{27, scan::kEscape};
  if (key == "Backspace") return Keystroke{8, scan::kBackspace};
  if (key == "Tab") return (modifiers & kWebShift) ? Extended(0x0F) : Keystroke{9, 0x0F};
  if (const int n = FunctionKeyNumber(key)) return Extended(FunctionKeyCode(n, modifiers));
  // The keypad's digits are its arrows and editing keys when Num Lock is off: the page names
  // them by what they do, at the keypad's place.
  if (IsMovementKeyName(key)) return scanCode != 0 ? std::optional(Extended(scanCode)) : std::nullopt;
  const bool letterKey = code.size() == 4 && code.substr(0, 3) == "Key";
  // Ctrl with a letter types the letter's control code; the left Alt with a letter is an extended
  // key with the letter's scan code (AltGr types characters on many layouts).
  if ((modifiers & kWebCtrl) && !(modifiers & (kWebAlt | kWebAltGraph)) && letterKey) {
    const char letter = key.size() == 1 && key[0] >= 'a' && key[0] <= 'z'   ? key[0]
                        : key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z' ? static_cast<char>(key[0] - 'A' + 'a')
                                                                             : static_cast<char>(code[3] - 'A' + 'a');
    return Keystroke{static_cast<std::uint8_t>(letter - 'a' + 1), scanCode};
  }
  if ((modifiers & kWebAlt) && !(modifiers & (kWebCtrl | kWebAltGraph)) && letterKey) return Extended(scanCode);
  // What is left is a typed character, one Unicode character in the key's name.
  const std::string pc = Utf8ToCp437(key);
  if (pc.size() != 1) return std::nullopt;  // a named key ("Shift", "Dead"), or one the PC cannot show
  const auto character = static_cast<std::uint8_t>(pc[0]);
  if (character < 32 || character == 127) return std::nullopt;
  return Keystroke{character, scanCode};
}

}  // namespace tipsnake

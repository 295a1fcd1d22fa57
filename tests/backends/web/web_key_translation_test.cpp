// The page's key events as PC keystrokes.
#include "backends/web/web_key_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tipsnake {
namespace {

// One key event as the page reports it, with the keystroke it must give. A std::nullopt in
// `expected` means that the event types nothing, as Shift alone does.
struct KeyCase {
  const char* what;
  const char* code;
  const char* key;
  unsigned modifiers;
  std::optional<Keystroke> expected;
};

// Keys without a character give 0 and are told apart by their scan code, which a modifier can
// change: Shift+F2 gives 85. Ctrl turns a letter into its place in the alphabet, so C gives 3.
// AltGr comes with Ctrl and Alt set as well and must still give its character. The key's text may
// be several bytes long: the two of the "Quote" case become the one character 142.
TEST(WebKeyTranslation, KeyEventsGiveTheKeystrokesOfAPc) {
  const KeyCase cases[] = {
      {"a letter", "KeyA", "a", 0, Keystroke{'a', 0x1E}},
      {"a capital", "KeyA", "A", kWebShift, Keystroke{'A', 0x1E}},
      {"a digit", "Digit0", "0", 0, Keystroke{'0', 0x0B}},
      {"a letter of another layout (Z on a German Y key)", "KeyY", "z", 0, Keystroke{'z', 0x15}},
      {"a letter the PC has", "Quote", "\xC3\x84", kWebShift, Keystroke{142, 0x28}},
      {"Enter", "Enter", "Enter", 0, Keystroke{13, 0x1C}},
      {"the keypad's Enter", "NumpadEnter", "Enter", 0, Keystroke{13, 0x1C}},
      {"Escape", "Escape", "Escape", 0, Keystroke{27, 0x01}},
      {"Backspace", "Backspace", "Backspace", 0, Keystroke{8, 0x0E}},
      {"Tab", "Tab", "Tab", 0, Keystroke{9, 0x0F}},
      {"Shift+Tab", "Tab", "Tab", kWebShift, Keystroke{0, 0x0F}},
      {"the space bar", "Space", " ", 0, Keystroke{' ', 0x39}},
      {"an arrow", "ArrowUp", "ArrowUp", 0, Keystroke{0, 72}},
      {"the keypad's arrow with Num Lock off", "Numpad4", "ArrowLeft", 0, Keystroke{0, 75}},
      {"the keypad's digit with Num Lock on", "Numpad4", "4", 0, Keystroke{'4', 0x4B}},
      {"F1", "F1", "F1", 0, Keystroke{0, 59}},
      {"Shift+F2", "F2", "F2", kWebShift, Keystroke{0, 85}},
      {"F12", "F12", "F12", 0, Keystroke{0, 134}},
      {"Ctrl+C", "KeyC", "c", kWebCtrl, Keystroke{3, 0x2E}},
      {"Alt+X", "KeyX", "x", kWebAlt, Keystroke{0, 0x2D}},
      {"AltGr types its character", "KeyQ", "@", kWebCtrl | kWebAlt | kWebAltGraph, Keystroke{'@', 0x10}},
      {"Shift alone", "ShiftLeft", "Shift", kWebShift, std::nullopt},
      {"a dead key", "BracketRight", "Dead", 0, std::nullopt},
      {"a character the PC cannot show", "KeyE", "\xE2\x82\xAC", kWebAltGraph, std::nullopt},
      {"a key the PC has not", "MediaPlayPause", "MediaPlayPause", 0, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    const auto got = KeystrokeOfWebKey(c.code, c.key, c.modifiers);
    // An ASSERT, because the lines below read both optionals: once the two agree, a present `got`
    // guarantees a present `expected`. An event that types nothing has no more to compare.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->character, c.expected->character) << c.what;
    EXPECT_EQ(got->scanCode, c.expected->scanCode) << c.what;
  }
}

}  // namespace
}  // namespace tipsnake

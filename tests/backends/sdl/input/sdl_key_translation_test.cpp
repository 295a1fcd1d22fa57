/*
 * Checks the translation of SDL's keyboard input into PC keystrokes, which arrives by two routes.
 * Key presses that type no text become a character and scan code at once, while a press that will
 * type text gives nothing, because its characters come separately as UTF-8 and are turned into PC
 * character bytes. A key answered by both routes would be typed twice. The remaining tests cover
 * physical scan codes and the keys that the window treats specially.
 */
#include <gtest/gtest.h>

#include "backends/sdl/input/sdl_key_translation.h"

namespace tipsnake {
namespace {

// One key press as SDL reports it: the physical key, the symbol the layout gives it, and the
// modifiers. An expected nullopt means that the press itself types nothing.
struct Press {
  SDL_Scancode key;
  SDL_Keycode symbol;
  std::uint16_t modifiers;
  std::optional<Keystroke> expected;
};

// Returns an optional so that it can stand beside std::nullopt in the table. Character 0 marks a
// key that has only a scan code.
std::optional<Keystroke> Key(std::uint8_t character, std::uint8_t scanCode) { return Keystroke{character, scanCode}; }

TEST(SdlKeyTranslation, KeysThatTypeNoTextBecomeTheirPcCodes) {
  // The character follows the layout's symbol and the scan code the physical key: the Q key with
  // the symbol a and Ctrl gives 1, for the first letter, with Q's own 0x10. Shift can change
  // either half: Tab keeps scan code 0x0F but loses its character, and F1 goes from 59 to 84.
  const Press presses[] = {
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, Key(0, 72)},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, Key(0, 80)},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, Key(0, 75)},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, Key(0, 77)},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, Key(13, 0x1C)},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, Key(13, 0x1C)},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, Key(27, 0x01)},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, Key(8, 0x0E)},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, Key(9, 0x0F)},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, Key(0, 0x0F)},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, Key(0, 71)},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, Key(0, 81)},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, Key(0, 83)},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, Key(0, 59)},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, Key(0, 68)},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, Key(0, 84)},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, Key(0, 134)},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, Key(0, 72)},  // Num Lock off: the keypad's arrows
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, std::nullopt},  // Num Lock on: the digit comes as text
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, Key(3, 0x2E)},
      {SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL, Key(1, 0x10)},  // Ctrl+A on a French keyboard
      {SDL_SCANCODE_X, SDLK_x, KMOD_LALT, Key(0, 0x2D)},
      {SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, std::nullopt},  // AltGr types a character
      {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, std::nullopt},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, std::nullopt},
  };
  for (const Press& p : presses) {
    const auto got = KeystrokeOfKeyPress(p.key, p.symbol, p.modifiers);
    // Stops at the first mismatch, so that inside the branch below both optionals are known to
    // hold a value.
    ASSERT_EQ(got.has_value(), p.expected.has_value()) << int(p.key);
    if (got) {
      EXPECT_EQ(got->character, p.expected->character) << int(p.key);
      EXPECT_EQ(got->scanCode, p.expected->scanCode) << int(p.key);
    }
  }
}

TEST(SdlKeyTranslation, PhysicalKeysHavePcScanCodes) {
  EXPECT_EQ(PcScanCodeOf(SDL_SCANCODE_A), 0x1E);
  EXPECT_EQ(PcScanCodeOf(SDL_SCANCODE_P), 0x19);
  EXPECT_EQ(PcScanCodeOf(SDL_SCANCODE_Z), 0x2C);
  EXPECT_EQ(PcScanCodeOf(SDL_SCANCODE_1), 0x02);
  EXPECT_EQ(PcScanCodeOf(SDL_SCANCODE_0), 0x0B);
  EXPECT_EQ(PcScanCodeOf(SDL_SCANCODE_SPACE), 0x39);
  // 0 stands for a key without a PC scan code.
  EXPECT_EQ(PcScanCodeOf(SDL_SCANCODE_APPLICATION), 0);
}

TEST(SdlKeyTranslation, TypedTextBecomesPcCharacters) {
  EXPECT_EQ(PcCharactersOfText("Hp"), (std::vector<std::uint8_t>{'H', 'p'}));
  // Ten bytes of UTF-8 give five characters: each two-byte sequence becomes one PC byte.
  EXPECT_EQ(PcCharactersOfText("\xC3\x84\xC3\x96\xC3\xA4\xC3\xB6\xC3\xA9"),  // ÄÖäöé
            (std::vector<std::uint8_t>{142, 153, 132, 148, 130}));
  // A character with no PC counterpart is dropped, with no substitute in its place.
  EXPECT_TRUE(PcCharactersOfText("\xE2\x82\xAC").empty());  // the euro sign
  EXPECT_TRUE(PcCharactersOfText("\x7f").empty());
}

TEST(SdlKeyTranslation, AltEnterTogglesTheFullScreenAndModifiersTypeNothing) {
  EXPECT_TRUE(IsFullScreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullScreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(IsFullScreenToggle(SDL_SCANCODE_RETURN, KMOD_NONE));
  // Alt alone is not enough: the key must be one of the two Enter keys, and either Alt will do.
  EXPECT_FALSE(IsFullScreenToggle(SDL_SCANCODE_A, KMOD_LALT));
  EXPECT_TRUE(IsScaleModeKey(SDL_SCANCODE_F11));
  EXPECT_FALSE(IsScaleModeKey(SDL_SCANCODE_F10));
  EXPECT_FALSE(IsScaleModeKey(SDL_SCANCODE_F12));
  EXPECT_TRUE(IsModifierKey(SDL_SCANCODE_LSHIFT));
  EXPECT_TRUE(IsModifierKey(SDL_SCANCODE_CAPSLOCK));
  EXPECT_FALSE(IsModifierKey(SDL_SCANCODE_A));
}

}  // namespace
}  // namespace tipsnake

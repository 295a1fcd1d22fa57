// The page's key events typed as the PC's keyboard types them, with its typematic repeat.
#include "backends/web/web_keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/web/web_key_translation.h"

namespace tipsnake {
namespace {

Ticks Ms(Ticks ms) { return ms * kTicksPerMillisecond; }

// The press and the repeats of a key held from `fromMs` to `toMs`.
std::vector<std::uint8_t> HeldKey(std::uint8_t character, Ticks fromMs, Ticks toMs) {
  return std::vector<std::uint8_t>(1 + TypematicRepeatsBy(Ms(fromMs), Ms(toMs)), character);
}

std::vector<std::uint8_t> Typed(KeyboardBuffer& buffer) {
  std::vector<std::uint8_t> characters;
  while (!buffer.Empty()) characters.push_back(buffer.Pop().character);
  return characters;
}

TEST(WebKeyboard, AHeldKeyRepeatsAsThePcsTypematicDoesUntilItIsReleased) {
  WebKeyboard keyboard;
  KeyboardBuffer buffer;
  keyboard.Pressed("KeyA", "a", 0, Ms(1000), buffer);
  EXPECT_EQ(Typed(buffer), std::vector<std::uint8_t>{'a'});
  keyboard.TypeRepeatsDue(Ms(1499), buffer);
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(keyboard.NextRepeatAt(), Ms(1500));
  keyboard.TypeRepeatsDue(Ms(1500) + kTypematicPeriod, buffer);
  EXPECT_EQ(Typed(buffer), (std::vector<std::uint8_t>{'a', 'a'}));
  // The release types the repeats that came due before it, and no more.
  keyboard.Released("KeyA", Ms(1500) + 2 * kTypematicPeriod, buffer);
  keyboard.TypeRepeatsDue(Ms(9000), buffer);
  EXPECT_EQ(Typed(buffer), std::vector<std::uint8_t>{'a'});
  EXPECT_FALSE(keyboard.NextRepeatAt().has_value());
}

struct Interruption {
  const char* what;
  void (*interrupt)(WebKeyboard&, KeyboardBuffer&);
  std::vector<std::uint8_t> typedByTheEnd;  // after the 'a' pressed at 0, up to 1 s (the BIOS buffer holds 15)
};

TEST(WebKeyboard, OnlyTheKeyPressedLastRepeatsAndLosingTheFocusStopsIt) {
  const Interruption cases[] = {
      {"another key's release", [](WebKeyboard& k, KeyboardBuffer& b) { k.Released("KeyB", Ms(100), b); },
       HeldKey('a', 0, 1000)},
      {"another key pressed", [](WebKeyboard& k, KeyboardBuffer& b) { k.Pressed("KeyB", "b", 0, Ms(100), b); },
       [] {
         auto typed = HeldKey('b', 100, 1000);
         typed.insert(typed.begin(), 'a');
         return typed;
       }()},
      {"Shift pressed, which types nothing",
       [](WebKeyboard& k, KeyboardBuffer& b) { k.Pressed("ShiftLeft", "Shift", kWebShift, Ms(100), b); },
       std::vector<std::uint8_t>{'a'}},
      {"the focus lost", [](WebKeyboard& k, KeyboardBuffer&) { k.FocusLost(); }, std::vector<std::uint8_t>{'a'}},
  };
  for (const Interruption& c : cases) {
    WebKeyboard keyboard;
    KeyboardBuffer buffer;
    keyboard.Pressed("KeyA", "a", 0, 0, buffer);
    c.interrupt(keyboard, buffer);
    keyboard.TypeRepeatsDue(Ms(1000), buffer);
    EXPECT_EQ(Typed(buffer), c.typedByTheEnd) << c.what;
  }
}

}  // namespace
}  // namespace tipsnake

/*
 * Runs the options screen on keys placed in the keyboard buffer beforehand and compares the whole
 * display with one drawn by hand. Expected draws that display on a machine of its own from a
 * Layout, while the fixture's Run feeds the real screen and tells whether it returned or ran out
 * of keys. Running out is used on purpose: it freezes the screen in the middle of its work, with
 * the cursor still showing. Settings and display carry over from one Run to the next within a
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "backends/headless/headless_host.h"
#include "graphics/large_font.h"
#include "screens/options_screen.h"
#include "support/keys.h"

namespace tipsnake {
namespace {

using testing::kUpArrow;
using testing::kDownArrow;
using testing::kLeftArrow;
using testing::kRightArrow;
using testing::kEnterKey;
using testing::kEscapeKey;

using Pixels = std::vector<std::uint8_t>;

// What the screen should show: the options text drawn by hand at the places and in the colours
// the screen uses, on black.
struct Layout {
  std::uint8_t difficulty = GameSettings::kHard;
  std::uint8_t sound = 1;
  // 100 when the screen opens, 90 once the sound has been toggled.
  std::int16_t soundX = 100;
  int cursorLine = 0;  // 0: no cursor
};

// Uses the same text routines as the screen, so a comparison tests places, colours, wording and
// leftovers, not the shapes of the letters.
Pixels Expected(const Layout& layout) {
  HeadlessHost host;
  Machine machine(host, ".");
  LargeTextPen pen;
  auto draw = [&](std::int16_t x, std::int16_t y, std::uint8_t colour, std::string_view text) {
    SetLargeTextPos(pen, x, y);
    SetLargeTextColor(pen, colour);
    DrawLargeText(machine, pen, text);
  };
  const bool hard = layout.difficulty == GameSettings::kHard;
  draw(5, 5, 15, "Tipsnake Options:");
  draw(15, 20, 15, "Difficulty: ");
  draw(110, 20, 15, hard ? "Hard" : "Easy");
  draw(15, 40, 15, "Sound: ");
  draw(layout.soundX, 40, 15, layout.sound == 1 ? "on" : "off");
  draw(15, 180, 15, "Main menu");
  // The remark has its own colour, 25, and changes with the difficulty.
  draw(10, 150, 25, hard ? "Many cool features" : "More simple. No hiscore will be written.");
  constexpr std::int16_t kLineY[] = {0, 20, 40, 180};
  // Drawn only for a screen stopped at a wait, as leaving removes the cursor.
  if (layout.cursorLine != 0) draw(5, kLineY[layout.cursorLine], 15, "-");
  auto window = machine.DisplayWindow();
  return Pixels(window.begin(), window.begin() + 64000);
}

struct Options : ::testing::Test {
  // The order of these three matters: the machine is built on the host and the program on the
  // machine.
  HeadlessHost host;  // keys come from the keyboard buffer only; waiting for one more ends the run
  Machine machine{host, "."};
  Program program{machine};

  void Press(std::initializer_list<Keystroke> keys) {
    for (const Keystroke& k : keys) machine.keyboard().Push(k);
  }
  // Runs the screen on the keys; false when it was still waiting for a key when they ran out.
  bool Run(std::initializer_list<Keystroke> keys) {
    // All the keys are in the buffer before the screen starts, so those it does not read stay
    // there for the caller to look at.
    Press(keys);
    try {
      RunOptionsScreen(program);
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }
  Pixels Screen() {
    auto window = machine.DisplayWindow();
    return Pixels(window.begin(), window.begin() + 64000);
  }
};

TEST_F(Options, OpensWithTheTextOfTheSettingsAndTheCursorOnTheDifficulty) {
  struct Case {
    std::uint8_t difficulty, sound;
  };
  for (const Case c : {Case{GameSettings::kHard, 1}, Case{GameSettings::kEasy, 0}}) {
    program.settings.Difficulty = c.difficulty;
    program.settings.SoundEnabled = c.sound;
    // Any pixel the screen fails to clear keeps colour 77 and spoils the comparison.
    std::ranges::fill(machine.DisplayWindow(), std::uint8_t{77});  // whatever the menu left
    EXPECT_FALSE(Run({}));
    EXPECT_EQ(Screen(), Expected({c.difficulty, c.sound, 100, 1})) << int{c.difficulty};
  }
}

TEST_F(Options, UpAndDownMoveTheCursorWithinTheThreeLines) {
  struct Case {
    std::initializer_list<Keystroke> keys;
    int line;
  };
  // An arrow key has no character and is known by its scan code, 80 for down and 72 for up. Those
  // are also the character codes of P and H, so the capitals move the cursor as well.
  const Keystroke capitalP{'P', 0x19}, capitalH{'H', 0x23};
  const Case cases[] = {
      {{kDownArrow}, 2},
      {{kDownArrow, kDownArrow, kDownArrow}, 3},
      {{kDownArrow, kDownArrow, kDownArrow, kDownArrow, kDownArrow}, 3},
      {{kUpArrow}, 1},
      {{kDownArrow, kDownArrow, kUpArrow}, 2},
      {{capitalP, capitalP}, 3},
      {{kDownArrow, kDownArrow, capitalH}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.keys));
    EXPECT_EQ(Screen(), Expected({GameSettings::kHard, 1, 100, c.line}))
        << "line " << c.line << " after " << c.keys.size() << " keys";
    // The code read is the character, or the scan code when the character is 0.
    const Keystroke last = *(c.keys.end() - 1);
    EXPECT_EQ(program.LastKey, last.character == 0 ? last.scanCode : last.character) << "the last code read";
  }
}

TEST_F(Options, OtherKeysDoNothing) {
  // The small letters have other codes than the capitals, so they must not move the cursor.
  const Keystroke lowerP{'p', 0x19}, lowerH{'h', 0x23}, space{' ', 0x39}, backspace{8, 0x0E};
  EXPECT_FALSE(Run({kLeftArrow, kRightArrow, lowerP, lowerH, space, backspace, {'1', 2}, {0, 59}}));
  EXPECT_EQ(Screen(), Expected({GameSettings::kHard, 1, 100, 1}));
  EXPECT_EQ(program.settings.Difficulty, GameSettings::kHard);
  EXPECT_EQ(program.settings.SoundEnabled, 1);
  // The last key pushed has no character, so its scan code is what remains.
  EXPECT_EQ(program.LastKey, 59);
}

TEST_F(Options, EnterOnTheDifficultyTogglesItAndItsRemarkWithoutTraces) {
  // Each run starts from the difficulty the one before left, so this Enter goes from Hard to Easy
  // and the next run's goes back.
  ASSERT_TRUE(Run({kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.Difficulty, GameSettings::kEasy);
  EXPECT_EQ(Screen(), Expected({GameSettings::kEasy, 1, 100, 0}));

  // Back to Hard: the long remark, which runs past the right edge, leaves nothing behind.
  ASSERT_TRUE(Run({kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.Difficulty, GameSettings::kHard);
  EXPECT_EQ(Screen(), Expected({GameSettings::kHard, 1, 100, 0}));

  // An odd number of toggles from Hard ends on Easy, after both remarks have been drawn over each
  // other.
  ASSERT_TRUE(Run({kEnterKey, kEnterKey, kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.Difficulty, GameSettings::kEasy);
  EXPECT_EQ(Screen(), Expected({GameSettings::kEasy, 1, 100, 0}));

  // Anything but Hard becomes Hard.
  program.settings.Difficulty = 7;
  ASSERT_TRUE(Run({kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.Difficulty, GameSettings::kHard);
}

TEST_F(Options, TheSoundValueMovesLeftOnItsFirstToggleOnly) {
  struct Case {
    std::initializer_list<Keystroke> keys;
    std::uint8_t sound;
    std::int16_t x;
  };
  const Case cases[] = {
      {{kDownArrow}, 1, 100},
      {{kDownArrow, kEnterKey}, 0, 90},
      {{kDownArrow, kEnterKey, kEnterKey}, 1, 90},
      {{kDownArrow, kEnterKey, kEnterKey, kEnterKey}, 0, 90},
  };
  for (const Case& c : cases) {
    // The setting outlives a run, so it is put back for each case; the place of the value starts
    // at 100 again by itself.
    program.settings.SoundEnabled = 1;
    EXPECT_FALSE(Run(c.keys));
    EXPECT_EQ(program.settings.SoundEnabled, c.sound) << c.keys.size();
    EXPECT_EQ(Screen(), Expected({GameSettings::kHard, c.sound, c.x, 2})) << c.keys.size();
  }
  // Opened again, the screen shows the value at 100 once more.
  program.settings.SoundEnabled = 0;
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(Screen(), Expected({GameSettings::kHard, 0, 100, 1}));
  EXPECT_EQ(program.settings.Difficulty, GameSettings::kHard) << "the difficulty was never touched";
}

TEST_F(Options, WithACardTheSoundToggleSwitchesTheSpeaker) {
  ASSERT_TRUE(DetectSoundBlaster(machine, program.soundBlaster, 2));
  // Starts from off, so the first toggle has to turn the speaker on and the second off.
  program.settings.SoundEnabled = 0;
  ASSERT_FALSE(host.SoundRecording().SpeakerIsOn());
  ASSERT_TRUE(Run({kDownArrow, kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.SoundEnabled, 1);
  EXPECT_TRUE(host.SoundRecording().SpeakerIsOn());
  ASSERT_TRUE(Run({kDownArrow, kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.SoundEnabled, 0);
  EXPECT_FALSE(host.SoundRecording().SpeakerIsOn());
}

TEST_F(Options, WithoutACardTheSoundToggleChangesOnlyTheFlagAndTheText) {
  machine.ports().StartRecording();
  ASSERT_TRUE(Run({kDownArrow, kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.SoundEnabled, 0);
  EXPECT_EQ(Screen(), Expected({GameSettings::kHard, 0, 90, 0}));
  ASSERT_TRUE(Run({kDownArrow, kEnterKey, kEscapeKey}));
  EXPECT_EQ(program.settings.SoundEnabled, 1);
  // The VGA's registers begin at 0x3C0 and a Sound Blaster's ports lie below that, so any access
  // to a card would fail here.
  for (const PortAccess& access : machine.ports().Log()) EXPECT_GE(access.port, 0x3C0) << "only the VGA is spoken to";
  EXPECT_FALSE(host.SoundRecording().SpeakerIsOn());
  EXPECT_TRUE(host.SoundRecording().Transfers().empty());
}

TEST_F(Options, TheTextTakesItsColoursFromSavedPaletteB) {
  // As after the info screen: SavedPaletteB holds that picture's palette.
  Palette& b = program.graphics.palettes.SavedPaletteB;
  for (int i = 0; i < 256; ++i) b[i] = {std::uint8_t(i % 64), std::uint8_t((i * 3) % 64), std::uint8_t((i * 7) % 64)};
  b[15] = {10, 20, 30};
  b[25] = {40, 50, 60};
  // Makes the whole DAC white first, so each entry has to be loaded from SavedPaletteB by the
  // screen itself.
  for (int i = 0; i < 256; ++i) SetPaletteEntry(machine, std::uint8_t(i), 63, 63, 63);
  EXPECT_FALSE(Run({kEnterKey}));
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(machine.vga().Dac()[i], (DacEntry{b[i].red, b[i].green, b[i].blue})) << i;
  }
  // The display holds colour numbers, not colours, so the changed palette does not affect this
  // comparison.
  EXPECT_EQ(Screen(), Expected({GameSettings::kEasy, 1, 100, 1})) << "drawn in entries 15 and 25";
}

TEST_F(Options, LeavingWithEscapeOrMainMenuChangesNothing) {
  struct Case {
    std::initializer_list<Keystroke> keys;
  };
  const Case cases[] = {{{kEscapeKey}}, {{kDownArrow, kEscapeKey}}, {{kDownArrow, kDownArrow, kEscapeKey}}, {{kDownArrow, kDownArrow, kEnterKey}}};
  for (const Case& c : cases) {
    // Cleared so that 27 must come from this run. The last case ends with Enter on "Main menu",
    // which leaves the same code as Escape.
    program.LastKey = 0;
    ASSERT_TRUE(Run(c.keys));
    EXPECT_EQ(program.LastKey, 27) << c.keys.size();
    EXPECT_EQ(program.settings.Difficulty, GameSettings::kHard);
    EXPECT_EQ(program.settings.SoundEnabled, 1);
    EXPECT_EQ(Screen(), Expected({GameSettings::kHard, 1, 100, 0})) << "the text stays, the cursor is gone";
    EXPECT_TRUE(machine.keyboard().Empty());
  }
}

TEST_F(Options, TheKeysAfterLeavingAreLeftForTheMenu) {
  // Had the screen read on after Escape, the Enter would have changed the difficulty.
  ASSERT_TRUE(Run({kEscapeKey, kEnterKey, kDownArrow}));
  EXPECT_EQ(program.settings.Difficulty, GameSettings::kHard);
  EXPECT_FALSE(machine.keyboard().Empty());
}

}  // namespace
}  // namespace tipsnake

/*
 * Opens the boss picture in the middle of a headless game and checks that the game then goes on as
 * if nothing had happened. A script holds the keystrokes and the times at which they come, so a
 * wait for a key carries the machine's clock forward to the next of them. Some tests call
 * BossKeyScreen directly and compare the state around the call, while others press Enter and let
 * the next Tick open the picture. The heap is compared as well, because the screen is saved in a
 * buffer that must be released, and a heap too full for it must end in a run-time error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backends/png/indexed_png.h"
#include "dos/run_time_error.h"
#include "game/boss_key_screen.h"
#include "game/game_loop.h"
#include "game/playfield_fixture.h"
#include "monitor/dac_colours.h"

namespace tipsnake {
namespace {

using testing::GameTable;
using testing::kEnterKey;
using testing::kEscapeKey;
using testing::kRightArrow;
using testing::kUpArrow;
using testing::PatternPicture;
using testing::StartingWith;

// The key that leaves the boss picture comes long after the game has started.
constexpr double kLeaveMs = 60000;

// What a game shows and keeps, to compare before and after the boss picture.
struct GameMoment {
  // Takes copies, not references into the machine, so a moment taken before the boss picture keeps
  // its values while the picture overwrites the screen and the palette.
  explicit GameMoment(GameTable& table)
      : window(table.Window()),
        dac(table.machine.vga().Dac()),
        shadow(table.program.graphics.palettes.ShadowPalette),
        game(table.program.game) {
    const auto background = table.machine.Bytes(table.program.graphics.pictures.BackgroundCopy);
    backgroundCopy.assign(background.begin(), background.end());
  }
  std::vector<std::uint8_t> window;
  DacPalette dac;
  Palette shadow;
  GameState game;
  std::vector<std::uint8_t> backgroundCopy;
};

// Compares field by field so that a failure names the field that changed. A field added to
// GameState is compared only once it is listed here.
void ExpectSameGame(const GameState& a, const GameState& b) {
  EXPECT_EQ(a.HeadX, b.HeadX);
  EXPECT_EQ(a.HeadY, b.HeadY);
  EXPECT_EQ(a.Direction, b.Direction);
  EXPECT_EQ(a.PreviousDirection, b.PreviousDirection);
  EXPECT_EQ(a.TrailLength, b.TrailLength);
  EXPECT_EQ(a.TrailCount, b.TrailCount);
  EXPECT_EQ(a.TrailColor, b.TrailColor);
  EXPECT_EQ(a.ItemPresent, b.ItemPresent);
  EXPECT_EQ(a.ItemKind, b.ItemKind);
  EXPECT_EQ(a.ItemX, b.ItemX);
  EXPECT_EQ(a.ItemY, b.ItemY);
  EXPECT_EQ(a.Promille, b.Promille);
  EXPECT_EQ(a.HintFade, b.HintFade);
  EXPECT_EQ(a.DecayTicks, b.DecayTicks);
  EXPECT_EQ(a.SteadyTicks, b.SteadyTicks);
  EXPECT_EQ(a.DriftPhase, b.DriftPhase);
  EXPECT_EQ(a.DriftTick, b.DriftTick);
}

TEST(BossKey, TheGameComesBackAsItWasAndPictureFivesPaletteStaysInSavedPaletteB) {
  HeadlessScript script = StartingWith(kRightArrow);
  // The snapshot is due one millisecond before the key that leaves the picture, when the fade-in
  // is long over and the fade-out has not begun.
  script.events.push_back({ScriptEvent::Kind::kSnapshot, MillisecondsToTicks(kLeaveMs - 1), {}, "boss.png"});
  script.Key(kLeaveMs, {'x', 0x2D});
  GameTable table(script);
  // Must be set before the snapshot falls due, so that boss.png is written where the test reads it
  // back.
  table.host.outputFolder = table.folder.path();
  table.Start();
  for (int t = 1; t <= 12; ++t) ASSERT_FALSE(table.Tick());
  const GameMoment before(table);
  const testing::HeapUse heap = testing::HeapUseOf(table.machine);
  const std::uint32_t largestFree = table.machine.heap().LargestFreeBlock();

  BossKeyScreen(table.program);

  const std::optional<IndexedImage> shown = ReadIndexedPng(table.folder / "boss.png");
  ASSERT_TRUE(shown);
  const testing::TestPicture five = PatternPicture(kBossPicture);
  EXPECT_EQ(shown->pixels, five.pixels) << "the boss picture, faded in";
  // The picture's palette is a flat list of three values per entry, so entry 4 begins at 3 * 4 =
  // 12. Its DAC values are brought to eight bits to compare with the PNG.
  EXPECT_EQ(shown->palette[4], (std::array<std::uint8_t, 3>{DacToEightBit(five.palette[12]),
                                                            DacToEightBit(five.palette[13]),
                                                            DacToEightBit(five.palette[14])}));

  const GameMoment after(table);
  EXPECT_EQ(after.window, before.window) << "the whole display memory";
  EXPECT_EQ(after.dac, before.dac) << "the palette, the snake ramp at its rotation included";
  EXPECT_EQ(after.shadow, before.shadow);
  EXPECT_EQ(after.backgroundCopy, before.backgroundCopy);
  ExpectSameGame(after.game, before.game);
  EXPECT_EQ(testing::HeapUseOf(table.machine), heap) << "the save buffer is released";
  EXPECT_EQ(table.machine.heap().LargestFreeBlock(), largestFree);

  const PaletteStores& stores = table.program.graphics.palettes;
  // Stops at entry 254: entry 255 is not taken from the picture and is expected to be Rgb{} below.
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(stores.SavedPaletteB[i], (Rgb{five.palette[3 * i], five.palette[3 * i + 1], five.palette[3 * i + 2]}))
        << i;
  }
  EXPECT_EQ(stores.SavedPaletteB[255], Rgb{});
  // The game's own palette, read from the DAC before the picture came up, must be in SavedPaletteA
  // with all 256 entries.
  for (int i = 0; i < 256; ++i) {
    const DacEntry& e = before.dac[static_cast<std::size_t>(i)];
    EXPECT_EQ(stores.SavedPaletteA[i], (Rgb{e.red, e.green, e.blue})) << i;
  }
}

// The keys are ones that could mean something to the game, such as an arrow that would steer or
// Escape that would end it. Each must be used up by the boss picture and not reach the game.
TEST(BossKey, TheKeyThatLeavesItNeitherSteersNorEndsNorOpensItAgain) {
  struct Case {
    const char* what;
    Keystroke key;
  };
  for (const Case& c : {Case{"up arrow", kUpArrow}, Case{"h", {'h', 0x23}}, Case{"Escape", kEscapeKey},
                        Case{"Enter", kEnterKey}, Case{"space", testing::kSpaceKey}}) {
    GameTable table(StartingWith(kRightArrow).Key(kLeaveMs, c.key));
    table.Start();
    for (int t = 1; t <= 2; ++t) ASSERT_FALSE(table.Tick());
    // Enter opens the boss picture within the third tick. That tick returns only after the
    // scripted key has closed the picture.
    table.Press(kEnterKey);
    EXPECT_FALSE(table.Tick()) << c.what;
    EXPECT_GE(table.machine.Now(), MillisecondsToTicks(kLeaveMs)) << c.what << ": the boss picture waited for its key";
    EXPECT_EQ(table.program.LastKey, kKeyRight) << c.what;
    EXPECT_EQ(table.program.game.Direction, kKeyRight) << c.what;
    // The head starts at 100 and moves one pixel a tick: two ticks before the picture and the one
    // that opened it make 103, and three more make 106.
    EXPECT_EQ(table.program.game.HeadX, 103) << c.what << ": the same tick moves on";
    // Another wait for a key would end the headless run: there is none left in the script.
    for (int t = 4; t <= 6; ++t) {
      EXPECT_NO_THROW(EXPECT_FALSE(table.Tick())) << c.what;
    }
    EXPECT_EQ(table.program.game.HeadX, 106) << c.what;
    EXPECT_EQ(table.program.game.HeadY, 100) << c.what;
  }
}

TEST(BossKey, CanBeOpenedAgainAndAgainWithoutLosingMemory) {
  GameTable table(StartingWith(kRightArrow).Key(kLeaveMs, {'a', 0x1E}).Key(2 * kLeaveMs, {'b', 0x30}).Key(
      3 * kLeaveMs, {'c', 0x2E}));
  table.Start();
  ASSERT_FALSE(table.Tick());
  const testing::HeapUse heap = testing::HeapUseOf(table.machine);
  for (int i = 1; i <= 3; ++i) {
    table.Press(kEnterKey);
    ASSERT_FALSE(table.Tick());
    // The i-th key comes at i times 60000 ms. A clock that has reached it shows that the picture
    // was opened this time and waited for that key.
    EXPECT_GE(table.machine.Now(), MillisecondsToTicks(i * kLeaveMs)) << i;
    EXPECT_EQ(testing::HeapUseOf(table.machine), heap) << i;
  }
  // One tick before the first picture and one for each of the three openings: 100 + 4.
  EXPECT_EQ(table.program.game.HeadX, 104);
}

TEST(BossKey, OpenedBeforeTheFirstMoveOfARunsFirstGameItLeavesTheSnakeWithoutADirection) {
  // The Enter comes in the same tick as the starting arrow's scan code and is read after it; the
  // game goes on in the direction it had, which is none yet: the head stays where it is and runs
  // into its own pixel in the next tick.
  GameTable table(StartingWith(kRightArrow).Key(kLeaveMs, {'a', 0x1E}));
  table.Start();
  table.Press(kEnterKey);
  EXPECT_FALSE(table.Tick());
  EXPECT_EQ(table.program.LastKey, 0);
  EXPECT_EQ(table.program.game.HeadX, 100);
  EXPECT_EQ(table.Pixel(100, 100), 199);
  EXPECT_TRUE(table.Tick());
  EXPECT_EQ(table.program.game.Dead, 1);
}

TEST(BossKey, WithoutRoomForTheSaveBufferTheProgramStopsWithAHeapOverflow) {
  GameTable table(StartingWith(kRightArrow).Key(kLeaveMs, kUpArrow));
  table.Start();
  // Leaves 60000 bytes of the largest free block, which must be too little for the save buffer.
  table.machine.heap().Allocate(table.machine.heap().LargestFreeBlock() - 60000, "test");
  // Caught by hand rather than with EXPECT_THROW because the error's code is checked too.
  try {
    BossKeyScreen(table.program);
    FAIL() << "there was no room for the save buffer";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, kErrorHeapOverflow);
  }
}

}  // namespace
}  // namespace tipsnake

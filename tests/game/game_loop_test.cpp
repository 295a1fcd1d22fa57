/*
 * Plays games on a headless machine and checks the rules of the loop: start and steering, the
 * trail, collisions, the end of a game and the wearing off of drink. GameTable prepares the
 * machine and playfield; Start runs the set-up and the wait for the first key, Tick plays one turn
 * and returns true when the game is over, Press queues a key for the next tick, and TickTo puts
 * the head at a chosen place. Some tests call RunGame instead, for a game from start to end.
 * Checks read display memory, the DAC palette, GameState and the heap.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "dos/format_fixed.h"
#include "game/drunken_drift.h"
#include "game/game_loop.h"
#include "game/items.h"
#include "game/playfield_fixture.h"
#include "game/trail.h"
#include "graphics/game_palette_table.h"
#include "graphics/vga_primitives.h"
#include "scores/high_scores.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::GameTable;
using testing::kDownArrow;
using testing::kEnterKey;
using testing::kEscapeKey;
using testing::kFieldColour;
using testing::kLeftArrow;
using testing::kRightArrow;
using testing::kSpaceKey;
using testing::kStartKeyMs;
using testing::kUpArrow;
using testing::Playfield;
using testing::StartingWith;

// Narrows the coordinates to the 16 signed bits of TrailPoint, so off-screen places such as -1 and
// 320 can be written too.
constexpr TrailPoint At(int x, int y) { return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }
TrailPoint Head(const Program& program) { return {program.game.HeadX, program.game.HeadY}; }

// ---- The start and the steering --------------------------------------------------------------

TEST(GameStart, TheSetUpShowsThePlayfieldInTheGameColoursAndKeepsAPlainCopyOfIt) {
  const Playfield field = testing::ItemsOnTheRightField();
  GameTable table(StartingWith(kSpaceKey), field);
  table.Start();
  const PictureBuffers& pictures = table.program.graphics.pictures;
  const auto background = table.machine.Bytes(pictures.BackgroundCopy);
  EXPECT_TRUE(std::equal(field.pixels.begin(), field.pixels.end(), background.begin()))
      << "the playfield without the hint lines and the readout";
  EXPECT_TRUE(pictures.WorkPicture.Allocated()) << "held for the boss key";
  for (int y = 0; y < 200; ++y) {
    // Outside these rows the screen must equal the playfield exactly. Within the hint rows a
    // differing pixel must be colour 100, that of the text; in the readout rows a difference of
    // whatever colour passes.
    const bool hintRow = (y >= 67 && y <= 71) || (y >= 165 && y <= 169);
    const bool readoutRow = y >= 186;
    for (int x = 0; x < 320; ++x) {
      if (table.Pixel(x, y) == field.At(x, y)) continue;
      ASSERT_TRUE(hintRow || readoutRow) << x << ", " << y;
      if (hintRow) {
        ASSERT_EQ(table.Pixel(x, y), 100) << x << ", " << y;
      }
    }
  }

  const testing::TestPicture two = testing::PatternPicture(2);
  std::vector<DacEntry> expected;
  for (int i = 0; i < 256; ++i) {
    expected.push_back({two.palette[3 * static_cast<std::size_t>(i)], two.palette[3 * static_cast<std::size_t>(i) + 1],
                        two.palette[3 * static_cast<std::size_t>(i) + 2]});
  }
  // The later assignments win: picture 2 gives the base, 255 goes black, 100 and 94 get fixed
  // colours, and the game's own table comes last, as it may replace entries set before it.
  expected[255] = {};
  expected[100] = {63, 63, 63};
  expected[94] = {63, 41, 31};
  for (const GamePaletteEntry& e : GamePaletteTable) expected[e.index] = {e.red, e.green, e.blue};
  const DacPalette& dac = table.machine.vga().Dac();
  EXPECT_EQ(std::vector<DacEntry>(dac.begin(), dac.end()), expected);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(table.program.graphics.palettes.ShadowPalette[i],
              (Rgb{expected[static_cast<std::size_t>(i)].red, expected[static_cast<std::size_t>(i)].green,
                   expected[static_cast<std::size_t>(i)].blue}))
        << i;
  }
  const GameState& g = table.program.game;
  EXPECT_EQ(Head(table.program), At(100, 100));
  EXPECT_EQ(g.TrailLength, 30);
  EXPECT_EQ(g.TrailCount, 0);
  EXPECT_EQ(g.TrailColor, 199);
  EXPECT_EQ(g.HintFade, 63);
  EXPECT_EQ(g.ItemPresent, 0);
  EXPECT_EQ(g.Promille, 0.0);
}

TEST(GameStart, TheFirstGameMovesUpFromTheMiddleAfterAnyKeyButAnArrow) {
  struct Case {
    const char* what;
    Keystroke key;
  };
  // These keys give one byte, which the wait for the first key uses up. The set-up has put up in
  // LastKey, so even 'p', which steers down during a game, does not change the first move.
  for (const Case& c : {Case{"space", kSpaceKey}, Case{"Escape", kEscapeKey}, Case{"Enter", kEnterKey},
                        Case{"a letter that steers", {'p', 0x19}}}) {
    GameTable table(StartingWith(c.key));
    table.Start();
    EXPECT_EQ(table.program.LastKey, kKeyUp) << c.what;
    EXPECT_EQ(Head(table.program), At(100, 100)) << c.what;
    for (int t = 1; t <= 3; ++t) EXPECT_FALSE(table.Tick()) << c.what << ": the starting key is dropped";
    EXPECT_EQ(Head(table.program), At(100, 97)) << c.what;
    EXPECT_EQ(table.program.game.Direction, kKeyUp) << c.what;
    // Each head pixel takes the next ramp colour from 199 on: 199 in row 99, 200 in row 98, 201 in
    // row 97.
    EXPECT_EQ(table.Pixel(100, 97), 201) << c.what << ": the third head pixel";
  }
}

TEST(GameStart, AnArrowThatStartsTheGameAlsoSetsItsFirstDirection) {
  struct Case {
    Keystroke key;
    TrailPoint after;
  };
  // An arrow is two bytes, zero and scan code. The start takes the zero, and the first tick reads
  // the waiting scan code as a steering key.
  for (const Case& c : {Case{kUpArrow, At(100, 99)}, Case{kDownArrow, At(100, 101)}, Case{kLeftArrow, At(99, 100)},
                        Case{kRightArrow, At(101, 100)}}) {
    GameTable table(StartingWith(c.key));
    table.Start();
    EXPECT_FALSE(table.Tick());
    EXPECT_EQ(Head(table.program), c.after) << int{c.key.scanCode};
    EXPECT_EQ(table.program.game.Direction, c.key.scanCode);
    EXPECT_EQ(table.program.LastKey, c.key.scanCode);
  }
}

TEST(GameStart, KeysPressedWhileThePlayfieldFadesInAreDroppedAndTheGameWaitsForANewOne) {
  // The down arrow at 100 ms arrives during the fade-in, before the keys are flushed. If it
  // survived, the head would go to (100, 101).
  GameTable table(HeadlessScript{}.Key(100, kDownArrow).Key(kStartKeyMs, kSpaceKey));
  table.Start();
  EXPECT_GE(table.machine.Now(), MillisecondsToTicks(kStartKeyMs));
  EXPECT_FALSE(table.Tick());
  EXPECT_EQ(Head(table.program), At(100, 99)) << "the down arrow went with the flush";
}

TEST(GameStart, ALaterGameKeepsTheDirectionThePreviousGameEndedIn) {
  // The first game runs down and is ended with Escape; the second starts with a space.
  GameTable table(
      HeadlessScript{}.Key(kStartKeyMs, kDownArrow).Key(kStartKeyMs + 100, kEscapeKey).Key(30000, kSpaceKey));
  RunGame(table.program);
  ASSERT_EQ(table.program.LastKey, kKeyEscape);
  ASSERT_EQ(table.program.game.Direction, kKeyDown);

  // RunGame released the BackgroundCopy at the end of the first game; the next one needs a new
  // block before its set-up.
  AllocBackgroundCopy(table.machine, table.program.graphics.pictures);
  table.Start();
  EXPECT_EQ(Head(table.program), At(100, 100));
  EXPECT_FALSE(table.Tick());
  EXPECT_EQ(Head(table.program), At(100, 101)) << "the pending up of the set-up is the reverse, refused";
  EXPECT_EQ(table.program.LastKey, kKeyUp);
  EXPECT_FALSE(table.Tick());
  EXPECT_EQ(Head(table.program), At(100, 102));
}

TEST(Steering, TheReverseOfTheDirectionIsRefusedAndStaysTheLastKey) {
  struct Case {
    Keystroke start, reverse;
    int dx, dy;
  };
  for (const Case& c : {Case{kUpArrow, kDownArrow, 0, -1}, Case{kDownArrow, kUpArrow, 0, 1},
                        Case{kLeftArrow, kRightArrow, -1, 0}, Case{kRightArrow, kLeftArrow, 1, 0}}) {
    GameTable table(StartingWith(c.start));
    table.Start();
    EXPECT_FALSE(table.Tick());
    table.Press(c.reverse);
    // Tick 1 and the four after it all go the starting way, so the head ends five pixels from the
    // middle.
    for (int t = 2; t <= 5; ++t) EXPECT_FALSE(table.Tick());
    EXPECT_EQ(Head(table.program), At(100 + 5 * c.dx, 100 + 5 * c.dy)) << int{c.start.scanCode};
    EXPECT_EQ(table.program.game.Direction, c.start.scanCode);
    EXPECT_EQ(table.program.LastKey, c.reverse.scanCode) << "kept, and tried again each tick";
  }
}

TEST(Steering, OfTheKeysOfOneTickOnlyTheLastCounts) {
  struct Case {
    const char* what;
    Keystroke start;
    TrailPoint after;
  };
  // Up then left within one tick.
  for (const Case& c : {Case{"moving up, it turns left", kUpArrow, At(99, 99)},
                        Case{"moving right, left is the reverse and up is not taken either", kRightArrow, At(102, 100)}}) {
    GameTable table(StartingWith(c.start));
    table.Start();
    EXPECT_FALSE(table.Tick());
    // Left replaces up before the loop acts on either key. The head had moved one pixel; moving up
    // it now turns to (99, 99), moving right it keeps on to (102, 100).
    table.Press(kUpArrow);
    table.Press(kLeftArrow);
    EXPECT_FALSE(table.Tick());
    EXPECT_EQ(Head(table.program), c.after) << c.what;
    EXPECT_EQ(table.program.LastKey, kKeyLeft) << c.what;
  }
}

TEST(Steering, TheLettersHPKAndMSteerInEitherCaseOtherLettersDoNothing) {
  struct Case {
    Keystroke start, key;
    std::uint8_t direction;
  };
  // Letters steer because the code of the capital equals an arrow's scan code: 'p' is 112 and 'P'
  // is 80, the scan code of the down arrow; likewise H is 72, K is 75 and M is 77.
  for (const Case& c : {Case{kLeftArrow, {'p', 0x19}, kKeyDown}, Case{kLeftArrow, {'P', 0x19}, kKeyDown},
                        Case{kLeftArrow, {'h', 0x23}, kKeyUp}, Case{kUpArrow, {'k', 0x25}, kKeyLeft},
                        Case{kUpArrow, {'m', 0x32}, kKeyRight}, Case{kUpArrow, {'M', 0x32}, kKeyRight},
                        Case{kUpArrow, {'p', 0x19}, kKeyUp},  // down is the reverse of up
                        Case{kLeftArrow, {'Q', 0x10}, kKeyLeft}, Case{kLeftArrow, {'A', 0x1E}, kKeyLeft},
                        Case{kLeftArrow, {'q', 0x10}, kKeyLeft}}) {
    GameTable table(StartingWith(c.start));
    table.Start();
    EXPECT_FALSE(table.Tick());
    table.Press(c.key);
    EXPECT_FALSE(table.Tick());
    EXPECT_EQ(table.program.game.Direction, c.direction) << c.key.character;
    EXPECT_EQ(table.program.LastKey, UpperCaseKey(c.key.character)) << c.key.character;
  }
}

TEST(Steering, UpperCasingChangesOnlyTheSmallLetters) {
  EXPECT_EQ(UpperCaseKey('a'), 'A');
  EXPECT_EQ(UpperCaseKey('z'), 'Z');
  // The edges matter most: the first two characters have codes 96 and 123, just below 'a' and just
  // above 'z'. 72 is the scan code of the up arrow and must pass unchanged.
  for (int code : {0, int{'`'}, int{'{'}, int{'A'}, int{'Z'}, 13, 27, 72, 200, 255}) {
    EXPECT_EQ(UpperCaseKey(static_cast<std::uint8_t>(code)), code) << code;
  }
}

// ---- The trail --------------------------------------------------------------------------------

TEST(Trail, AtLengthThirtyTwentyNinePixelsShowAndTheTailGivesBackTheField) {
  GameTable table;
  table.Start();
  table.HoldItemsBack();
  for (int t = 1; t <= 60; ++t) {
    ASSERT_FALSE(table.Tick());
    // A tick adds the head and, once the count equals the length of 30, wipes the oldest pixel, so
    // 29 remain. After 60 ticks they fill rows 40 to 68, and rows 69 to 99 have their field back.
    EXPECT_EQ(table.RampPixels(), std::min(t, 29)) << "tick " << t;
  }
  EXPECT_EQ(table.program.game.TrailCount, 29);
  for (int y = 40; y <= 68; ++y) EXPECT_GE(table.Pixel(100, y), 199) << y;
  for (int y = 69; y <= 99; ++y) EXPECT_EQ(table.Pixel(100, y), kFieldColour) << y;
}

TEST(Trail, FiftyMoreGrowTheTrailByAPixelATickToSeventyNine) {
  GameTable table;
  table.Start();
  table.HoldItemsBack();
  for (int t = 1; t <= 40; ++t) ASSERT_FALSE(table.Tick());
  // A kind-1 item (12 by 19) whose bottom row the head reaches in tick 42.
  table.LayItem(1, 94, 40);
  // The item covers columns 94 to 105 and rows 40 to 58. The head is at row 60 now, so tick 41
  // reaches row 59 and misses it, and tick 42 eats it.
  ASSERT_FALSE(table.Tick());
  EXPECT_EQ(table.program.game.Promille, 0.0);
  ASSERT_FALSE(table.Tick());
  EXPECT_EQ(table.program.game.TrailLength, 80);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.3);
  EXPECT_EQ(table.RampPixels(), 30) << "the tick of the item already keeps its tail";
  for (int k = 1; k <= 55; ++k) {
    // Held back again on each round, as eating an item lets the next one be placed, and that could
    // lie in the way.
    table.HoldItemsBack();
    ASSERT_FALSE(table.Tick()) << k;
    EXPECT_EQ(table.RampPixels(), std::min(30 + k, 79)) << k << " ticks after the item";
  }
}

TEST(Trail, TheTailIsPutBackFromTheBackgroundCopyNotFromWhatWasDrawnLater) {
  // Down column 100, then right along row 167, through the lower hint line.
  GameTable table(StartingWith(kDownArrow));
  table.Start();
  table.HoldItemsBack();
  const std::uint8_t hint = 100;
  int hintPixels = 0;
  for (int x = 100; x <= 200; ++x) hintPixels += table.Pixel(x, 167) == hint;
  ASSERT_GT(hintPixels, 5) << "the hint line crosses row 167";
  // One pixel of the path whose copy in the background differs from the screen.
  table.machine.Bytes(table.program.graphics.pictures.BackgroundCopy)[120 + 320 * 167] = 77;

  for (int t = 1; t <= 67; ++t) ASSERT_FALSE(table.Tick());
  table.Press(kRightArrow);
  for (int t = 1; t <= 130; ++t) ASSERT_FALSE(table.Tick());
  ASSERT_EQ(Head(table.program), At(230, 167));
  // The 29 snake pixels now cover columns 202 to 230, so columns 100 to 201 have all been wiped
  // and must show the background copy, the changed 77 included.
  for (int x = 100; x <= 201; ++x) {
    EXPECT_EQ(table.Pixel(x, 167), table.Background(x, 167)) << x;
    EXPECT_NE(table.Pixel(x, 167), hint) << x;
  }
  EXPECT_EQ(table.Pixel(120, 167), 77);
  EXPECT_EQ(table.RampPixels(), 29);
}

TEST(Trail, APixelShowsAColourThatDependsOnlyOnItsAge) {
  GameTable table;
  table.Start();
  table.HoldItemsBack();
  std::vector<TrailPoint> heads;
  std::map<int, DacEntry> colourOfAge;
  for (int t = 1; t <= 90; ++t) {
    ASSERT_FALSE(table.Tick());
    heads.push_back(Head(table.program));
    // Age 0 is the head itself. Up to 29 pixels show at once, fewer in the first ticks, when the
    // list of heads is still short.
    for (int age = 0; age < std::min<int>(29, static_cast<int>(heads.size())); ++age) {
      const TrailPoint p = heads[heads.size() - 1 - static_cast<std::size_t>(age)];
      const DacEntry shown = table.machine.vga().Dac()[table.Pixel(p.x, p.y)];
      // emplace stores the colour the first time an age is seen and leaves it alone later, so each
      // later sight is compared with the first. The pixel value at one age changes from tick to
      // tick; the DAC colour it selects must not.
      const auto [it, isNew] = colourOfAge.emplace(age, shown);
      EXPECT_EQ(it->second, shown) << "age " << age << " at tick " << t;
    }
  }
  ASSERT_EQ(colourOfAge.size(), 29u);
  // The ramp has 21 colours, so age 0 looks like age 21, and so on up to age 7 and age 28.
  for (int age = 0; age + 21 < 29; ++age) EXPECT_EQ(colourOfAge[age], colourOfAge[age + 21]) << age;
  EXPECT_NE(colourOfAge[0], colourOfAge[10]) << "the ramp's pattern travels with the head";
  // The ramp runs from blue through white and back, so the ages 0..20 show each of its colours.
  for (int age = 0; age <= 20; ++age) {
    // The ramp starts at entry 34 of the table and the head shows its end: age 0 is entry 54, age
    // 20 is entry 34.
    const GamePaletteEntry& e = GamePaletteTable[34 + static_cast<std::size_t>(20 - age)];
    EXPECT_EQ(colourOfAge[age], (DacEntry{e.red, e.green, e.blue})) << age;
  }
}

// The head is put on a long path each tick, and the trail's target length changes at given
// ticks. A plain list of positions, the oldest dropped from its front, says which pixel must be
// wiped in which tick.
TEST(Trail, WipesTheSamePixelsInTheSameTicksAsAListMovedDownAndStopsAtItsCapacity) {
  const Playfield field = testing::WalledField();
  GameTable table(StartingWith(kSpaceKey), field);
  table.Start();
  const std::vector<TrailPoint> path = testing::FreePath(field, 2, 180);
  ASSERT_GT(path.size(), 31500u);
  const HeapBlock& x = table.program.TrailX;
  const HeapBlock& y = table.program.TrailY;
  // 30000 positions of two bytes fill 60000, a multiple of 16, so the blocks lie without padding
  // and a write past TrailY would land in the background copy.
  ASSERT_EQ(x.size, 60000u);
  ASSERT_EQ(y.size, 60000u);
  const auto before = table.machine.memory().Range(x.physical - 64, 64);
  const std::vector<std::uint8_t> belowTrail(before.begin(), before.end());
  const auto background = table.machine.Bytes(table.program.graphics.pictures.BackgroundCopy);
  const std::vector<std::uint8_t> backgroundBefore(background.begin(), background.end());

  // Lengths 30, 80 and 2000 are each reached and wipe 170 + 10 + 820 = 1000 pixels before tick
  // 3000. From there the trail only grows, holding t - 1000 positions in tick t, until it meets
  // 30000 in tick 31000.
  const std::map<int, std::int32_t> lengthAt = {{1, 30}, {200, 80}, {260, 2000}, {3000, 25000}, {26000, 30000}};
  std::deque<TrailPoint> expected;
  const int ticks = 31400;
  for (int t = 1; t <= ticks; ++t) {
    if (auto it = lengthAt.find(t); it != lengthAt.end()) table.program.game.TrailLength = it->second;
    table.HoldItemsBack();
    const TrailPoint to = path[static_cast<std::size_t>(t - 1)];
    ASSERT_FALSE(table.TickTo(to)) << t;
    expected.push_back(to);
    std::optional<TrailPoint> wiped;
    // Compared after the push: on reaching the target length the oldest goes in the same tick, so
    // the list settles at one below it.
    if (static_cast<std::int32_t>(expected.size()) == table.program.game.TrailLength) {
      wiped = expected.front();
      expected.pop_front();
    }
    ASSERT_EQ(table.program.game.TrailCount, static_cast<std::int16_t>(expected.size())) << t;
    ASSERT_GE(table.Pixel(to.x, to.y), 199) << t;
    if (wiped) {
      ASSERT_EQ(table.Pixel(wiped->x, wiped->y), table.Background(wiped->x, wiped->y)) << t;
    }
    ASSERT_EQ(TrailPosition(table.program, 1), expected.front()) << t;
  }
  EXPECT_EQ(table.program.game.TrailCount, 29999);
  EXPECT_EQ(table.RampPixels(), 29999);
  // However the trail is stored, positions 1 to 29999 must read back oldest first, even after 400
  // further ticks at full length.
  for (std::int32_t i = 1; i <= 29999; ++i) {
    ASSERT_EQ(TrailPosition(table.program, i), expected[static_cast<std::size_t>(i - 1)]) << i;
  }
  // 1401 pixels: the first 1000 and one for each tick from 31000 to 31400. They stay wiped because
  // the path does not come back to them.
  for (int t = 1; t <= ticks - 29999; ++t) {
    const TrailPoint p = path[static_cast<std::size_t>(t - 1)];
    ASSERT_EQ(table.Pixel(p.x, p.y), table.Background(p.x, p.y)) << t;
  }
  const auto after = table.machine.memory().Range(x.physical - 64, 64);
  EXPECT_TRUE(std::equal(after.begin(), after.end(), belowTrail.begin())) << "nothing written below TrailX";
  EXPECT_EQ(y.physical + y.size, table.program.graphics.pictures.BackgroundCopy.physical);
  EXPECT_TRUE(std::equal(background.begin(), background.end(), backgroundBefore.begin()))
      << "nothing written past TrailY, into the background copy above it";
}

// ---- Collision and the end of a game ---------------------------------------------------------

TEST(Collision, ADeadlyColourEndsTheGameAfterThatTickWithTheHeadDrawn) {
  struct Case {
    std::uint8_t colour;
    bool deadly;
  };
  // From 199 up a colour is deadly, whether the snake's own or a wall's; 198 is the last harmless
  // one. The values 0, 32, 93 and 95 lie just outside the item colours, 1 to 31 and 94, and do
  // nothing.
  for (const Case& c : {Case{199, true}, Case{210, true}, Case{219, true}, Case{220, true}, Case{255, true},
                        Case{198, false}, Case{0, false}, Case{32, false}, Case{93, false}, Case{95, false},
                        Case{100, false}}) {
    GameTable table(StartingWith(kSpaceKey), testing::ItemsOnTheRightField().Set(100, 90, c.colour));
    table.Start();
    for (int t = 1; t <= 9; ++t) ASSERT_FALSE(table.Tick()) << int{c.colour};
    const std::uint64_t retraces = table.host.Retraces();
    EXPECT_EQ(table.Tick(), c.deadly) << int{c.colour};
    EXPECT_EQ(table.program.game.Dead, c.deadly ? 1 : 0) << int{c.colour};
    EXPECT_EQ(table.Pixel(100, 90), 208) << int{c.colour} << ": the tenth head pixel";
    // The tick ran to its end.
    EXPECT_EQ(table.host.Retraces(), retraces + 1) << int{c.colour};
    // The hint fade goes from 63 to 53, one a tick, and the ramp colour stands one past the 208
    // just drawn.
    EXPECT_EQ(table.program.game.HintFade, 53) << int{c.colour};
    EXPECT_EQ(table.program.game.DecayTicks, 10) << int{c.colour};
    EXPECT_EQ(table.program.game.TrailColor, 209) << int{c.colour};
  }
}

TEST(Collision, AnyItemColourEatsTheCurrentItemWhereverItLies) {
  for (std::uint8_t colour : {1, 17, 31, 94}) {
    GameTable table(StartingWith(kSpaceKey), testing::ItemsOnTheRightField().Set(100, 90, colour));
    table.Start();
    // The item lies far from column 100: the colour under the head decides, not the item's
    // position.
    table.LayItem(1, 250, 100);
    for (int t = 1; t <= 9; ++t) ASSERT_FALSE(table.Tick());
    EXPECT_EQ(table.program.game.Promille, 0.0);
    ASSERT_FALSE(table.Tick());
    EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.3) << int{colour};
    EXPECT_EQ(table.program.game.TrailLength, 80) << int{colour};
    for (int y = 100; y < 119; ++y) {
      for (int x = 250; x < 262; ++x) {
        const GameState& g = table.program.game;
        // The next item may already cover part of the old place, so the 25 by 27 pixels from its
        // corner are left out.
        if (x < g.ItemX || x >= g.ItemX + 25 || y < g.ItemY || y >= g.ItemY + 27) {
          EXPECT_EQ(table.Pixel(x, y), kFieldColour) << int{colour} << " (" << x << ", " << y << ")";
        }
      }
    }
    EXPECT_EQ(table.program.game.ItemPresent, 1) << "the next item is placed in the same tick";
  }
}

TEST(Collision, AHeadThatLeavesTheScreenEndsTheGameAndTouchesNothingOutsideIt) {
  // A playfield without a wall.
  struct Case {
    Keystroke start;
    int ticks;
    TrailPoint last;
    // Where the off-screen head's 16-bit offset lands on the visible screen; above and below the
    // screen it lands in the display memory past it.
    std::optional<TrailPoint> wrapsTo;
  };
  // With the offset x + 320 * y in 16 bits, (-1, 100) is 31999, which is (319, 99), and (320, 100)
  // is 32320, which is (0, 101). (100, -1) gives -220, or 65316, and (100, 200) gives 64100, both
  // past the visible 64000.
  for (const Case& c : {Case{kUpArrow, 101, At(100, -1), {}}, Case{kDownArrow, 100, At(100, 200), {}},
                        Case{kLeftArrow, 101, At(-1, 100), At(319, 99)}, Case{kRightArrow, 220, At(320, 100), At(0, 101)}}) {
    GameTable table(StartingWith(c.start), Playfield());
    table.Start();
    table.HoldItemsBack();
    const std::vector<std::uint8_t> before = table.Window();
    EXPECT_EQ(table.TicksUntilOver(400), c.ticks) << int{c.start.scanCode};
    EXPECT_EQ(Head(table.program), c.last);
    EXPECT_EQ(table.program.game.Dead, 1);
    const std::vector<std::uint8_t> after = table.Window();
    EXPECT_TRUE(std::equal(after.begin() + 64000, after.end(), before.begin() + 64000))
        << int{c.start.scanCode} << ": the display memory past the visible screen";
    if (c.wrapsTo) {
      EXPECT_EQ(table.Pixel(c.wrapsTo->x, c.wrapsTo->y),
                before[static_cast<std::size_t>(c.wrapsTo->x + 320 * c.wrapsTo->y)])
          << int{c.start.scanCode};
    }
    // The trail counts 29 positions, but the last one lies off the screen and has no pixel.
    EXPECT_EQ(table.RampPixels(), 28) << "the tail was still wiped, the head not drawn";
    EXPECT_EQ(TrailPosition(table.program, 30 - 1), c.last);
    // The ticks were played by hand, so EndGame has to be called here to release the game's
    // buffers before the heap is compared.
    EndGame(table.program);
    EXPECT_EQ(testing::HeapUseOf(table.machine), table.heapBeforeBackgroundCopy);
  }
}

TEST(GameEnd, EscapeEndsTheGameAfterTheTickInWhichItIsReadUnlessAnotherKeyFollows) {
  GameTable table;
  table.Start();
  for (int t = 1; t <= 3; ++t) ASSERT_FALSE(table.Tick());
  table.Press(kEscapeKey);
  table.Press(kLeftArrow);
  EXPECT_FALSE(table.Tick()) << "the last key of the tick counts";
  EXPECT_EQ(Head(table.program), At(99, 97));
  table.Press(kEscapeKey);
  // Escape does not stop the move: the tick goes from (99, 97) to (98, 97) and draws the fifth
  // head pixel, 203.
  EXPECT_TRUE(table.Tick());
  EXPECT_EQ(Head(table.program), At(98, 97)) << "the tick of the Escape still moves";
  EXPECT_EQ(table.Pixel(98, 97), 203);
  EXPECT_EQ(table.program.LastKey, kKeyEscape);
  EXPECT_EQ(table.program.game.Dead, 0);
}

TEST(GameEnd, AfterEscapeTheGameOverEffectPlaysTheScreenFadesAndTheHeapIsAsBefore) {
  GameTable table(HeadlessScript{}
                      .Key(kStartKeyMs, kSpaceKey)
                      .Key(kStartKeyMs + 150, kEnterKey)
                      .Key(20000, {'x', 0x2D})
                      .Key(20400, kEscapeKey));
  ASSERT_TRUE(table.EnableSound());
  // The menu's BackgroundCopy is taken last, right before the game.
  FreeBackgroundCopy(table.machine, table.program.graphics.pictures);
  // Measured with the BackgroundCopy released, because RunGame releases it too; then it is
  // allocated again, as the game needs it.
  const testing::HeapUse before = testing::HeapUseOf(table.machine);
  AllocBackgroundCopy(table.machine, table.program.graphics.pictures);
  Ticks escapeReadAt = 0;
  // Runs on each retrace and keeps the first time at which LastKey is Escape; zero means not seen
  // yet.
  table.host.onRetrace = [&](Ticks now) {
    if (table.program.LastKey == kKeyEscape && escapeReadAt == 0) escapeReadAt = now;
  };
  RunGame(table.program);
  // The callback refers to local variables that are destroyed before table, so it is taken off
  // first.
  table.host.onRetrace = nullptr;

  EXPECT_EQ(table.program.LastKey, kKeyEscape);
  EXPECT_EQ(table.program.game.Dead, 0);
  ASSERT_GT(escapeReadAt, MillisecondsToTicks(20400));
  const auto& played = table.host.SoundRecording().Transfers();
  ASSERT_EQ(played.size(), 1u) << "nothing was eaten";
  const auto gameOver = table.machine.Bytes(table.program.soundBank.Slot(3));
  EXPECT_EQ(played[0].samples, std::vector<std::uint8_t>(gameOver.begin(), gameOver.end()));
  // The game-over sound starts 100 ms after the retrace at which Escape was first seen.
  EXPECT_EQ(played[0].startedAt, escapeReadAt + MillisecondsToTicks(100));

  for (const DacEntry& e : table.machine.vga().Dac()) EXPECT_EQ(e, DacEntry{});
  const std::vector<std::uint8_t> window = table.Window();
  EXPECT_EQ(std::count(window.begin(), window.begin() + 65532, 0), 65532) << "the screen is cleared";
  EXPECT_FALSE(table.program.graphics.pictures.WorkPicture.Allocated());
  EXPECT_FALSE(table.program.graphics.pictures.BackgroundCopy.Allocated());
  EXPECT_EQ(testing::HeapUseOf(table.machine), before) << "the boss key's buffer included";
}

TEST(GameEnd, AWholeGameOnAFieldWithoutAWallAndWithSpritesOfSpacesEndsAtTheEdge) {
  // No item can be seen or eaten; every tick places one when there is none.
  GameTable table(HeadlessScript{}.Key(kStartKeyMs, kRightArrow).Key(kStartKeyMs + 500, kDownArrow), Playfield(),
                  testing::SpacesSprites());
  std::optional<std::vector<std::uint8_t>> hidden;
  bool hiddenTouched = false;
  table.host.onRetrace = [&](Ticks) {
    const auto window = table.machine.DisplayWindow();
    // The first retrace keeps the bytes past the visible 64000 and the later ones compare with
    // them, so a write that is undone before the game ends can be noticed too.
    if (!hidden) hidden.emplace(window.begin() + 64000, window.end());
    hiddenTouched = hiddenTouched || !std::equal(window.begin() + 64000, window.end(), hidden->begin());
  };
  RunGame(table.program);
  table.host.onRetrace = nullptr;
  EXPECT_EQ(table.program.game.Dead, 1);
  EXPECT_EQ(table.program.game.HeadY, 200);
  EXPECT_FALSE(hiddenTouched);
  EXPECT_EQ(table.program.LastKey, kKeyDown);
  EXPECT_EQ(testing::HeapUseOf(table.machine), table.heapBeforeBackgroundCopy);
}

// ---- The promille decay -----------------------------------------------------------------------

// The head goes round row 120 again and again; no item is placed.
struct DecayTable : GameTable {
  explicit DecayTable(std::uint8_t difficulty) {
    program.settings.Difficulty = difficulty;
    Start();
  }
  void Eat(int kind) {
    LayItem(kind, 250, 40);
    // EatItem is called directly, so the promille changes without a tick passing.
    EatItem(program);
  }
  void Run(int n) {
    for (int i = 0; i < n; ++i) {
      HoldItemsBack();
      // 316 columns, 2 to 317, then back to 2. The trail has to stay shorter than one round, or
      // the head would meet its own pixels. A failed ASSERT leaves only Run, not the test that
      // called it.
      ASSERT_FALSE(TickTo(At(2 + ticks % 316, 120))) << ticks;
      ++ticks;
    }
  }
  int ticks = 0;
};

TEST(Decay, InHardModeThePromilleFallsByATenthAtTick501AndEvery500TicksAfterAndTheReadoutFollows) {
  DecayTable table(GameSettings::kHard);
  table.Eat(1);
  const std::vector<std::uint8_t> showing03 = table.ReadoutRows();
  table.Run(500);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.3);
  EXPECT_EQ(table.ReadoutRows(), showing03);
  // The fall comes in tick 501 and leaves DecayTicks at 1, not 0, so the next one needs 500 more
  // ticks and comes in tick 1001.
  table.Run(1);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.2);
  EXPECT_EQ(table.program.game.DecayTicks, 1);
  EXPECT_EQ(table.ReadoutRows(), testing::ExpectedReadout(showing03, 3, "0.2"));
  table.Run(499);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.2);
  table.Run(1);
  EXPECT_NEAR(table.program.game.Promille, 0.1, 1e-12);
}

// The items' tenths and the decay's tenth add up exactly: sums that left binary residue (a
// promille that decayed below zero, a 1.0 that drifted, a 0.9 that beat a stored 0.90) give the
// exact tenths the readout shows.
TEST(Decay, ItemsAndDecaysAddUpToExactTenths) {
  struct Case {
    const char* steps;  // item kinds eaten, and d for one decay period passed
    double promille;
    const char* readout;
    bool drifts;      // a drift step at this promille pushes the head
    bool beats0_90;   // it earns a place below a stored 0.90 in row 10
  };
  const Case cases[] = {
      {"2 2 d d d d d", 0.0, "0.0", false, false},  // was -0.1 after a fifth decay of 2.8e-17
      {"2 1 1 d 2 d 2", 1.0, "1.0", false, true},   // was 1.0000000000000002, above one
      {"2 1 1 d 2", 0.9, "0.9", false, false},      // was 0.9000000000000001, above 0.90
      {"5 5 5 2 1", 2.0, "2.0", true, true},
  };
  testing::TempFolder folder;
  {
    // Ten results, then ten names; the tenth result, 0.90, is the one to beat.
    std::ofstream file(folder / "zlgr22.hip", std::ios::binary);
    for (const char* p : {"  5.00", "  4.50", "  4.00", "  3.50", "  3.00", "  2.50", "  2.00", "  1.50", "  1.00", "  0.90"})
      file << p << "\r\n";
    for (int i = 0; i < 10; ++i) file << "Nimbo\r\n";
  }
  HeadlessHost fileHost;
  Machine fileMachine(fileHost, folder.path());
  HighScoreTable table;
  ReadHighScores(fileMachine, table);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    DecayTable game(GameSettings::kHard);
    std::istringstream steps(c.steps);
    int periods = 0;
    for (std::string step; steps >> step;) {
      if (step == "d") {
        game.Run(periods++ == 0 ? 501 : 500);  // the first decay comes at tick 501, then every 500
      } else {
        game.Eat(std::stoi(step));
      }
    }
    GameState& g = game.program.game;
    // An exact comparison, not a near one: the sum must be the very double of the tenth. In the
    // third case 0.8 - 0.1 + 0.2 has to equal the literal 0.9.
    EXPECT_EQ(g.Promille, c.promille);
    EXPECT_EQ(FormatFixed(g.Promille, 6, 1), std::string(6 - std::string(c.readout).size(), ' ') + c.readout);
    // Rank 0 means no place: 0.9 only equals the stored 0.90 and must not pass it.
    EXPECT_EQ(FindHighScoreRank(table, g.Promille) != 0, c.beats0_90);
    // Sets the other conditions for a drift step, so the promille alone decides: at exactly 1.0
    // nothing moves, at 2.0 phase 0 pushes by 1.
    g.Direction = g.PreviousDirection = kKeyUp;
    g.DriftTick = 1;
    const std::int16_t x = g.HeadX;
    ApplyDrift(game.program);
    EXPECT_EQ(g.HeadX != x, c.drifts);
  }
}

// Two drinks of 0.2 wear off tenth by tenth to 0.0 on the screen, and the readout stays there
// (it showed -0.1 after the fifth period).
TEST(Decay, DrinksThatWearOffLeaveTheReadoutAtZeroNeverBelow) {
  DecayTable game(GameSettings::kHard);
  const std::vector<std::uint8_t> rows = game.ReadoutRows();
  game.Eat(2);
  game.Eat(2);
  EXPECT_EQ(game.ReadoutRows(), testing::ExpectedReadout(rows, 3, "0.4"));
  // The 0.4 is used up in the fourth period; two more must leave 0.0.
  for (const char* shown : {"0.3", "0.2", "0.1", "0.0", "0.0", "0.0"}) {
    game.Run(game.ticks == 0 ? 501 : 500);
    EXPECT_EQ(game.ReadoutRows(), testing::ExpectedReadout(rows, 3, shown)) << "tick " << game.ticks;
  }
  EXPECT_EQ(game.program.game.Promille, 0.0);
}

TEST(Decay, EasyModeCountsTheTicksButNeverDecays) {
  DecayTable table(GameSettings::kEasy);
  table.Eat(1);
  const std::vector<std::uint8_t> showing03 = table.ReadoutRows();
  // In Hard mode 1600 ticks would bring falls in ticks 501, 1001 and 1501 and set the counter back
  // each time.
  table.Run(1600);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.3);
  EXPECT_EQ(table.program.game.DecayTicks, 1600);
  EXPECT_EQ(table.ReadoutRows(), showing03);
}

TEST(Decay, AtNoPromilleWhenTick501ComesTheNextDecayWaitsUntilTheCounterHasGoneRound) {
  DecayTable table(GameSettings::kHard);
  // With nothing to take away, tick 501 leaves the counter alone, so it runs on past the one value
  // that triggers a fall.
  table.Run(501);
  EXPECT_EQ(table.program.game.Promille, 0.0);
  EXPECT_EQ(table.program.game.DecayTicks, 501);
  table.Eat(5);
  table.Run(1200);
  table.Eat(1);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.8);
  // 501 + 1200 = 1701 ticks have passed; the rest up to 65536 takes the 16-bit counter back to 0.
  // The fall then comes in tick 65536 + 501 = 66037.
  table.Run(65536 - 1701);
  EXPECT_EQ(table.program.game.DecayTicks, 0) << "65536 ticks: the counter has wrapped";
  table.Run(500);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.8) << "tick 66036";
  table.Run(1);
  EXPECT_DOUBLE_EQ(table.program.game.Promille, 0.7) << "tick 66037";
  EXPECT_EQ(table.program.game.DecayTicks, 1);
}

}  // namespace
}  // namespace tipsnake

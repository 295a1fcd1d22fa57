/*
 * Checks where and how often the items appear, what eating each kind does to the snake, the screen
 * and the sound, and how the promille readout is drawn. ItemTable sets up a game whose tests call
 * PlaceItem and EatItem directly, mostly without running ticks. The placement tests copy the
 * machine's random generator right after seeding it and draw from the copy in step with the game.
 * That predicts each place and kind, and equal seeds at the end prove that the game drew nothing
 * else. The copy must therefore be taken after Seed and before the first placement.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "dos/random_generator.h"
#include "game/game_loop.h"
#include "game/items.h"
#include "game/playfield_fixture.h"
#include "game/trail.h"
#include "graphics/sprite_set.h"

namespace tipsnake {
namespace {

using testing::GameTable;
using testing::kFieldColour;
using testing::kSpaceKey;
using testing::Playfield;
using testing::StartingWith;

// The colour a kind's sprite shows at (1, 1) of its block with our sprite file.
std::uint8_t KindColour(int kind) { return static_cast<std::uint8_t>(kind <= 5 ? kind : kind + 1); }

// The place the next search starts with: x drawn until above 30, then y likewise.
TrailPoint NextCandidate(RandomGenerator& random) {
  // Gives x from 31 to 274 and y from 31 to 154. Rejected draws use up random numbers too, so they
  // have to be repeated here exactly, x before y, or the mirror falls out of step.
  std::uint32_t x = 0, y = 0;
  do x = random.Below(275);
  while (x <= 30);
  do y = random.Below(155);
  while (y <= 30);
  return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

// The table holds the last number of each kind: 251 is above 100 and 250 but not above 400, so it
// gives kind 3. The number must not exceed 720, or the loop would run off the table; the test
// draws below 670 or 720.
int KindOfDraw(std::uint32_t r) {
  constexpr std::uint32_t kLastOfKind[] = {100, 250, 400, 550, 600, 670, 720};
  int kind = 1;
  while (r > kLastOfKind[kind - 1]) ++kind;
  return kind;
}

// A game just set up on a field of our choice, with no item yet.
struct ItemTable : GameTable {
  explicit ItemTable(const Playfield& field = testing::WalledField()) : GameTable(StartingWith(kSpaceKey), field) {
    Start();
  }
  // Sets ItemPresent first, so that a 0 found afterwards was written by PlaceItem when it gave up
  // its search.
  void Place() {
    program.game.ItemPresent = 1;
    PlaceItem(program);
  }
  // Lays the item and eats it at once, without a tick or a move of the snake, so that only the
  // effects of EatItem show.
  void Eat(int kind, std::uint16_t x = 200, std::uint16_t y = 60) {
    LayItem(kind, x, y);
    EatItem(program);
  }
};

TEST(ItemKinds, EachKindTakesItsRangeOfTheRandomNumber) {
  struct Case {
    std::uint32_t r;
    int kind;
  };
  // Takes the numbers on both sides of each limit. 669 is the highest number drawn below 670, so
  // kind 7, which begins at 671, can come only when the draw is below 720.
  for (const Case& c : {Case{0, 1}, Case{100, 1}, Case{101, 2}, Case{250, 2}, Case{251, 3}, Case{400, 3}, Case{401, 4},
                        Case{550, 4}, Case{551, 5}, Case{600, 5}, Case{601, 6}, Case{669, 6}, Case{670, 6},
                        Case{671, 7}, Case{719, 7}}) {
    EXPECT_EQ(static_cast<int>(ItemKindOfRandom(c.r)), c.kind) << c.r;
  }
}

TEST(ItemPlacement, KindsComeWithTheirWeightsAndTheSteadyingOneOnlyInHardModeAboveOnePromille) {
  struct Case {
    std::uint8_t difficulty;
    double promille;
    std::uint32_t n;
  };
  for (const Case& c : {Case{GameSettings::kEasy, 0.0, 670}, Case{GameSettings::kEasy, 4.0, 670},
                        Case{GameSettings::kHard, 1.0, 670}, Case{GameSettings::kHard, 1.01, 720}}) {
    ItemTable table;
    table.program.settings.Difficulty = c.difficulty;
    table.program.game.Promille = c.promille;
    table.machine.random().Seed(20240611);
    // A copy, so drawing from it leaves the machine's own generator alone.
    RandomGenerator mirror = table.machine.random();
    std::map<int, int> count;
    const int placements = 6000;
    for (int i = 0; i < placements; ++i) {
      // One place and then one kind are drawn per item, which holds only if the first place is
      // accepted every time. The sprites of earlier items stay on the field and must not refuse a
      // new one.
      const TrailPoint place = NextCandidate(mirror);
      const int kind = KindOfDraw(mirror.Below(c.n));
      table.Place();
      const GameState& g = table.program.game;
      ASSERT_EQ(g.ItemX, place.x) << i;
      ASSERT_EQ(g.ItemY, place.y) << i;
      ASSERT_EQ(static_cast<int>(g.ItemKind), kind) << i;
      ASSERT_EQ(g.ItemPresent, 1);
      ASSERT_EQ(table.Pixel(g.ItemX + 1, g.ItemY + 1), KindColour(kind)) << i << ": the sprite is drawn";
      ++count[kind];
    }
    EXPECT_EQ(table.machine.random().SeedValue(), mirror.SeedValue()) << "no other number is drawn";
    const double n = c.n;
    // The shares count the numbers in each range. Kind 1 has the 101 numbers from 0 to 100. Kind 6
    // has 601 to 670, which is 70 numbers, but only 69 when the draw ends at 669. For 720 the sum
    // is 101 + 3 * 150 + 50 + 70 + 49.
    const std::map<int, double> share = {{1, 101 / n}, {2, 150 / n}, {3, 150 / n}, {4, 150 / n},
                                         {5, 50 / n},  {6, (c.n == 670 ? 69 : 70) / n}, {7, 49 / n}};
    for (int kind = 1; kind <= 7; ++kind) {
      // The map's share for kind 7 is valid only for 720; with 670 the kind cannot come at all.
      const double expected = kind == 7 && c.n == 670 ? 0.0 : share.at(kind);
      // 0.015 allows 90 of the 6000 placements either way. The seed is fixed, so a run gives the
      // same counts each time.
      EXPECT_NEAR(count[kind] / static_cast<double>(placements), expected, 0.015) << "kind " << kind << ", n " << c.n;
    }
    EXPECT_EQ(count[7] == 0, c.n == 670);
  }
}

TEST(ItemPlacement, APlaceIsRefusedForASingleDeadlyPixelAnywhereInItsBlock) {
  struct Case {
    int dx, dy;
    std::uint8_t colour;
    bool refused;
  };
  // The block is 25 wide and 27 high, so offsets 24 and 26 are its last column and row, while 25,
  // 27 and -1 lie just outside. Colours from 199 up refuse the place and 198 does not.
  for (const Case& c : {Case{0, 0, 199, true}, Case{24, 0, 199, true}, Case{0, 26, 255, true},
                        Case{24, 26, 220, true}, Case{12, 13, 219, true}, Case{25, 0, 199, false},
                        Case{0, 27, 199, false}, Case{-1, 0, 199, false}, Case{0, -1, 199, false},
                        Case{5, 5, 198, false}, Case{5, 5, 100, false}}) {
    ItemTable table;
    table.machine.random().Seed(777);
    RandomGenerator mirror = table.machine.random();
    const TrailPoint first = NextCandidate(mirror);
    const TrailPoint second = NextCandidate(mirror);
    const int x = first.x + c.dx, y = first.y + c.dy;
    // Guards the choice of seed: were the pixel inside the second block as well, the search would
    // go on to a third place and the expectation below would be wrong.
    ASSERT_FALSE(x >= second.x && x < second.x + 25 && y >= second.y && y < second.y + 27);
    table.machine.DisplayWindow()[static_cast<std::size_t>(x + 320 * y)] = c.colour;
    table.Place();
    const TrailPoint expected = c.refused ? second : first;
    EXPECT_EQ(table.program.game.ItemX, expected.x) << c.dx << ", " << c.dy << ", " << int{c.colour};
    EXPECT_EQ(table.program.game.ItemY, expected.y) << c.dx << ", " << c.dy << ", " << int{c.colour};
  }
}

TEST(ItemPlacement, WithNoFreePlaceTheSearchGivesUpAfterItsAttemptsAndTheNextTickTriesAgain) {
  // Studs in every 25 by 27 block of the field, none on column 100, and more than the hint lines
  // drawn over some of them can take away.
  ItemTable table(testing::WalledField().Studded(318, 10));
  table.LayItem(3, 211, 60);  // between two columns of studs
  table.program.game.ItemPresent = 0;  // eaten, say, its sprite still to be seen
  const std::vector<std::uint8_t> screen = table.Window();
  table.machine.random().Seed(99);
  RandomGenerator mirror = table.machine.random();
  // A search that gives up draws its places and nothing more, since the kind is drawn only after a
  // place is found.
  for (int i = 0; i < kItemPlaceAttempts; ++i) NextCandidate(mirror);

  table.Place();
  const GameState& g = table.program.game;
  EXPECT_EQ(g.ItemPresent, 0);
  EXPECT_EQ(table.machine.random().SeedValue(), mirror.SeedValue()) << "the places tried, and no kind";
  // Kind 3 was laid by hand above; the failed search must leave the kind and the place of that
  // item as they were.
  EXPECT_EQ(g.ItemKind, ItemKind::kMug) << "no item was placed";
  EXPECT_EQ(g.ItemX, 211);
  EXPECT_EQ(g.ItemY, 60);
  EXPECT_EQ(table.Window(), screen);

  for (int t = 1; t <= 20; ++t) {
    // Each tick runs one whole search again, so the mirror has to advance by the same number of
    // places before the seeds are compared.
    for (int i = 0; i < kItemPlaceAttempts; ++i) NextCandidate(mirror);
    ASSERT_FALSE(table.Tick()) << t;
    EXPECT_EQ(g.ItemPresent, 0) << t;
    EXPECT_EQ(table.machine.random().SeedValue(), mirror.SeedValue()) << t;
  }
  // With no item on the field there is nothing to eat: the last item's place is not wiped
  // (the snake may lie there now) and nothing is added.
  const std::vector<std::uint8_t> before = table.Window();
  // A copy is needed because `g` refers to the live state, which EatItem could change.
  const GameState kept = g;
  EatItem(table.program);
  EXPECT_EQ(table.Window(), before);
  EXPECT_EQ(g.Promille, kept.Promille);
  EXPECT_EQ(g.TrailLength, kept.TrailLength);
  table.Press(testing::kEscapeKey);
  EXPECT_TRUE(table.Tick());
  EndGame(table.program);
}

// ---- Eating -----------------------------------------------------------------------------------

TEST(Eating, GrowthWaitsOutEachHoldBackItemAndThePromilleRisesAnyway) {
  // One item eaten and the state expected right after it: the promille, the trail's length and the
  // number of hold-back items still waiting.
  struct Step {
    int kind;
    double promille;
    std::int32_t length;
    std::int16_t noGrowth;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // The trail starts at 30. In the second case two items of kind 6 raise the count to 2, then
  // kinds 2 and 5 each use up one of them, adding 0.2 and 0.5 promille but no length. Kind 3 finds
  // the count at 0 and grows the trail by 40, to 70.
  for (const Case& c : {
           Case{"6, 1, 1", {{6, 0.0, 30, 1}, {1, 0.3, 30, 0}, {1, 0.6, 80, 0}}},
           Case{"6, 6, 2, 5, 3", {{6, 0.0, 30, 1}, {6, 0.0, 30, 2}, {2, 0.2, 30, 1}, {5, 0.7, 30, 0}, {3, 0.9, 70, 0}}},
           Case{"each growing kind", {{1, 0.3, 80, 0}, {2, 0.5, 120, 0}, {3, 0.7, 160, 0}, {4, 0.9, 200, 0},
                                      {5, 1.4, 270, 0}}},
           Case{"7 neither grows nor raises", {{7, 0.0, 30, 0}}},
       }) {
    ItemTable table;
    for (const Step& s : c.steps) {
      table.Eat(s.kind);
      const GameState& g = table.program.game;
      EXPECT_NEAR(g.Promille, s.promille, 1e-9) << c.what << ", kind " << s.kind;
      EXPECT_EQ(g.TrailLength, s.length) << c.what << ", kind " << s.kind;
      EXPECT_EQ(g.NoGrowthCount, s.noGrowth) << c.what << ", kind " << s.kind;
      EXPECT_EQ(g.ItemPresent, 0) << c.what;
    }
  }
}

TEST(Eating, TheSpriteIsWipedFromTheBackgroundCopyLeavingItsSpacesAlone) {
  ItemTable table;
  auto background = table.machine.Bytes(table.program.graphics.pictures.BackgroundCopy);
  for (int y = 60; y < 86; ++y) {
    // Fills the copy under the sprite with a colour of its own, so that pixels restored from it
    // can be recognised.
    for (int x = 200; x < 224; ++x) background[static_cast<std::size_t>(x + 320 * y)] = 77;
  }
  table.LayItem(5, 200, 60);  // 24 by 26, its first column spaces
  // Marks the sprite's empty first column on the screen only. If the wipe copied the whole
  // rectangle, these pixels would turn to 77.
  for (int y = 60; y < 86; ++y) table.machine.DisplayWindow()[static_cast<std::size_t>(200 + 320 * y)] = 66;
  EatItem(table.program);
  for (int y = 60; y < 86; ++y) {
    EXPECT_EQ(table.Pixel(200, y), 66) << y;
    for (int x = 201; x < 224; ++x) ASSERT_EQ(table.Pixel(x, y), 77) << x << ", " << y;
  }
  // The first column to the right of the 24 wide sprite must not be touched.
  EXPECT_EQ(table.Pixel(224, 60), kFieldColour);
}

TEST(Eating, KindFiveAtNoPromilleShowsHalfAPromilleAndALengthOfAHundred) {
  ItemTable table;
  const std::vector<std::uint8_t> before = table.ReadoutRows();
  table.Eat(5);
  EXPECT_EQ(table.program.game.TrailLength, 100);
  // Three blanks and the three characters of "0.5" fill the readout's six places.
  EXPECT_EQ(table.ReadoutRows(), testing::ExpectedReadout(before, 3, "0.5"));
}

TEST(Eating, KindsSixAndSevenRedrawTheReadoutWithItsValueUnchanged) {
  for (int kind : {6, 7}) {
    ItemTable table;
    table.Eat(1);
    auto window = table.machine.DisplayWindow();
    // Scribbles over the readout, so that a redraw shows even though the value stays at the 0.3 of
    // the first item.
    for (int y = 186; y < 199; ++y) {
      for (int x = 120; x < 190; ++x) window[static_cast<std::size_t>(x + 320 * y)] = 50;
    }
    const std::vector<std::uint8_t> scribbled = table.ReadoutRows();
    table.Eat(kind);
    EXPECT_NEAR(table.program.game.Promille, 0.3, 1e-12) << kind;
    EXPECT_EQ(table.ReadoutRows(), testing::ExpectedReadout(scribbled, 3, "0.3")) << kind;
  }
}

TEST(Eating, KindSevenStartsTheSixHundredSteadyTicksAfreshEachTime) {
  ItemTable table;
  table.HoldItemsBack();
  table.Eat(7);
  EXPECT_EQ(table.program.game.SteadyTicks, 600);
  for (int t = 1; t <= 50; ++t) {
    table.HoldItemsBack();
    ASSERT_FALSE(table.Tick());
  }
  EXPECT_EQ(table.program.game.SteadyTicks, 550);
  table.Eat(7);
  // Setting gives 600; adding to the 550 left after fifty ticks would give 1150.
  EXPECT_EQ(table.program.game.SteadyTicks, 600) << "set, not added";
}

TEST(Eating, TheSnakeStopsGrowingAtTheTrailsCapacity) {
  ItemTable table;
  // Kind 5 adds 70, which would make 30060, so the length has to be cut to kTrailCapacity. Kinds 5
  // and 1 still add 0.5 and 0.3 promille.
  table.program.game.TrailLength = 29990;
  table.Eat(5);
  EXPECT_EQ(table.program.game.TrailLength, kTrailCapacity);
  table.Eat(1);
  EXPECT_EQ(table.program.game.TrailLength, kTrailCapacity);
  EXPECT_NEAR(table.program.game.Promille, 0.8, 1e-12) << "the promille still rises";
}

TEST(Eating, EachKindPlaysItsEffect) {
  ItemTable table;
  ASSERT_TRUE(table.EnableSound());
  struct Case {
    int kind;
    std::vector<int> slots;  // any of these
  };
  for (const Case& c : {Case{6, {1}}, Case{7, {2}}, Case{1, {4, 5, 6}}, Case{5, {4, 5, 6}}}) {
    const std::size_t before = table.host.SoundRecording().Transfers().size();
    table.Eat(c.kind);
    // An ASSERT, because the next line reads the last transfer, which must be the one this item
    // caused.
    ASSERT_EQ(table.host.SoundRecording().Transfers().size(), before + 1) << c.kind;
    const std::size_t length = table.host.SoundRecording().Transfers().back().samples.size();
    bool matches = false;
    // The effect is recognised by its length alone. Kinds 1 and 5 may play any of three slots, so
    // one match is enough.
    for (int slot : c.slots) matches = matches || length == table.program.soundBank.Slot(slot).size;
    EXPECT_TRUE(matches) << c.kind;
  }
}

// ---- The readout ------------------------------------------------------------------------------

TEST(Readout, ShowsThePromilleWithOneDecimalRightAlignedInSixPlaces) {
  ItemTable table;
  const auto background = table.machine.Bytes(table.program.graphics.pictures.BackgroundCopy);
  // Rows 186 to 199 of the 320 wide background, from byte 59520 to 64000, are what lies under the
  // readout before any digit is drawn.
  const std::vector<std::uint8_t> field(background.begin() + 186 * 320, background.begin() + 64000);
  EXPECT_EQ(table.ReadoutRows(), testing::ExpectedReadout(field, 3, "0.0")) << "after the set-up";

  struct Case {
    double promille;
    int blanks;
    const char* digits;
  };
  // Blanks and digits add up to six in each case. The value is rounded, not cut off: 7.26 shows as
  // 7.3 and 0.04 as 0.0.
  for (const Case& c : {Case{12.3, 2, "12.3"}, Case{7.26, 3, "7.3"}, Case{0.04, 3, "0.0"}, Case{123.4, 1, "123.4"}}) {
    const std::vector<std::uint8_t> before = table.ReadoutRows();
    table.program.game.Promille = c.promille;
    ShowPromille(table.program);
    EXPECT_EQ(table.ReadoutRows(), testing::ExpectedReadout(before, c.blanks, c.digits)) << c.promille;
  }
}

}  // namespace
}  // namespace tipsnake

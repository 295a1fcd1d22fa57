/*
 * Tests how drink pushes the snake sideways: first ApplyDrift and DriftOffset alone on a bare
 * Program, then whole games through GameTable. A drift step turns the current DriftPhase into a
 * push of -1, 0 or 1, adds it to the coordinate across the direction of travel, and moves the
 * phase on by a rate chosen from the promille. The expected columns in the game tests follow from
 * those pushes, with a drift step due every second tick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_host.h"
#include "game/drunken_drift.h"
#include "game/game_loop.h"
#include "game/playfield_fixture.h"

namespace tipsnake {
namespace {

using testing::GameTable;

// A program with a snake at (100, 100) moving up on a drift tick in Hard mode; nothing else of a
// game is needed to drift.
struct Drifting : ::testing::Test {
  Drifting() {
    program.settings.Difficulty = GameSettings::kHard;
    // Direction and PreviousDirection must agree, since a tick that turns does not drift.
    g.Direction = g.PreviousDirection = kKeyUp;
    g.DriftTick = 1;
  }
  // The pushes of `steps` drift steps in a row, and the phases they started from.
  std::vector<int> Pushes(int steps, std::vector<double>* phases = nullptr) {
    std::vector<int> pushes;
    for (int i = 0; i < steps; ++i) {
      // Recorded before the step, because the push comes from the phase as it stood and the phase
      // moves on afterwards.
      if (phases) phases->push_back(g.DriftPhase);
      const std::int16_t before = g.HeadX;
      ApplyDrift(program);
      pushes.push_back(g.HeadX - before);
    }
    return pushes;
  }
  HeadlessHost host;
  Machine machine{host, "."};
  Program program{machine};
  GameState& g = program.game;
};

TEST_F(Drifting, BetweenOneAndThreePromilleThePushesFollowPhasesOneAndFourTenthsApart) {
  g.Promille = 2.0;
  std::vector<double> phases;
  // Worked through: phase 1.4 rounds to 1 and sin 3 is 0.14, no push; 2.8 rounds to 3 and sin 5 is
  // -0.96, a push of -1; 5.6 rounds to 6 and sin 8 is 0.99, a push of 1.
  EXPECT_EQ(Pushes(9, &phases), (std::vector<int>{1, 0, -1, 0, 1, 0, -1, -1, 0}));
  const std::vector<double> expected = {0, 1.4, 2.8, 4.2, 5.6, 7.0, 8.4, 9.8, 11.2};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(phases[i], expected[i], 1e-9) << i;
  EXPECT_DOUBLE_EQ(g.DriftRate, 1.4);
  EXPECT_EQ(g.HeadY, 100) << "moving up only the column changes";
}

TEST_F(Drifting, FromFivePromilleTheRateIsOneAndTwoTenthsAndThePushesLastLonger) {
  g.Promille = 5.0;
  // Phases 1.2 apart reach 4.8 and 6.0, which round to 5 and 6; sin 7 is 0.66 and sin 8 is 0.99,
  // so two pushes of 1 follow each other.
  EXPECT_EQ(Pushes(10), (std::vector<int>{1, 0, -1, 0, 1, 1, 0, -1, -1, 0}));
  EXPECT_DOUBLE_EQ(g.DriftRate, 1.2);
}

TEST_F(Drifting, TheRateComesFromThePromilleBandOfEachStep) {
  struct Case {
    double promille, rate;
  };
  // Each band takes in its lower end: exactly 3.0 already gives 1.3 and exactly 5.0 gives 1.2. The
  // lowest band is the exception and starts just above 1, as 1.0 itself does not drift.
  for (const Case& c : {Case{1.0001, 1.4}, Case{2.999, 1.4}, Case{3.0, 1.3}, Case{4.999, 1.3}, Case{5.0, 1.2},
                        Case{40.0, 1.2}}) {
    g.Promille = c.promille;
    g.DriftPhase = 10.0;
    ApplyDrift(program);
    EXPECT_DOUBLE_EQ(g.DriftRate, c.rate) << c.promille;
    EXPECT_DOUBLE_EQ(g.DriftPhase, 10.0 + c.rate) << c.promille;
  }
}

TEST_F(Drifting, ThePushGoesAcrossTheDirectionWithTheSameSignForBothSenses) {
  struct Case {
    std::uint8_t direction;
    int dx, dy;
  };
  g.Promille = 2.0;
  for (const Case& c : {Case{kKeyUp, 1, 0}, Case{kKeyDown, 1, 0}, Case{kKeyLeft, 0, 1}, Case{kKeyRight, 0, 1}}) {
    g.Direction = g.PreviousDirection = c.direction;
    g.HeadX = g.HeadY = 100;
    g.DriftPhase = 0.0;  // sin 2 rounds to 1
    ApplyDrift(program);
    EXPECT_EQ(g.HeadX, 100 + c.dx) << int{c.direction};
    EXPECT_EQ(g.HeadY, 100 + c.dy) << int{c.direction};
  }
}

TEST_F(Drifting, NothingChangesUnlessEveryConditionHolds) {
  struct Case {
    const char* what;
    // The defaults meet every condition, so each case below breaks just one of them.
    std::uint8_t difficulty = GameSettings::kHard;
    double promille = 2.0;
    std::uint8_t driftTick = 1;
    std::uint8_t previousDirection = kKeyUp;
    std::int16_t steadyTicks = 0;
  };
  for (const Case& c : {Case{.what = "Easy mode", .difficulty = GameSettings::kEasy},
                        Case{.what = "exactly one promille", .promille = 1.0},
                        Case{.what = "below one promille", .promille = 0.5},
                        Case{.what = "not a drift tick", .driftTick = 0},
                        Case{.what = "the tick of a turn", .previousDirection = kKeyLeft},
                        Case{.what = "a steadying item in effect", .steadyTicks = 1}}) {
    program.settings.Difficulty = c.difficulty;
    g.Promille = c.promille;
    g.DriftTick = c.driftTick;
    g.PreviousDirection = c.previousDirection;
    g.SteadyTicks = c.steadyTicks;
    g.HeadX = g.HeadY = 100;
    g.DriftPhase = 0.0;
    // A rate that no promille band gives, so a write to it would show.
    g.DriftRate = 0.5;
    ApplyDrift(program);
    EXPECT_EQ(g.HeadX, 100) << c.what;
    EXPECT_EQ(g.HeadY, 100) << c.what;
    EXPECT_EQ(g.DriftPhase, 0.0) << c.what << ": the phase stands still";
    EXPECT_EQ(g.DriftRate, 0.5) << c.what;
  }
}

TEST_F(Drifting, ThePhaseFallsBackToZeroOnceItIsAbove300) {
  g.Promille = 2.0;
  g.DriftPhase = 299.0;
  ApplyDrift(program);
  // 299.0 + 1.4 is 300.4, above the limit, so the phase starts over at 0 instead of keeping the
  // 0.4; 298.0 + 1.2 stays below the limit.
  EXPECT_DOUBLE_EQ(g.DriftPhase, 0.0);
  g.Promille = 6.0;
  g.DriftPhase = 298.0;
  ApplyDrift(program);
  EXPECT_DOUBLE_EQ(g.DriftPhase, 299.2);
}

TEST(DriftOffset, RoundsThePhaseThenTheSineOfItPlusTwo) {
  struct Case {
    double phase;
    int push;
  };
  // Halves round away from zero: 0.5 becomes 1 (sin 3 gives 0, where sin 2 would give 1) and 4.5
  // becomes 5 (sin 7 gives 1, where sin 6 would give 0).
  for (const Case& c : {Case{0.0, 1}, Case{0.49, 1}, Case{0.5, 0}, Case{1.4, 0}, Case{2.8, -1}, Case{4.2, 0},
                        Case{5.6, 1}, Case{7.0, 0}, Case{8.4, -1}, Case{9.8, -1}, Case{11.2, 0}, Case{4.5, 1}}) {
    EXPECT_EQ(DriftOffset(c.phase), c.push) << c.phase;
  }
}

// ---- In a game --------------------------------------------------------------------------------

struct DriftingGame : GameTable {
  explicit DriftingGame(const testing::Playfield& field = testing::ItemsOnTheRightField())
      : GameTable(testing::StartingWith(testing::kSpaceKey), field) {
    Start();
    HoldItemsBack();
    program.game.Promille = 2.0;
  }
  std::vector<int> Columns(int ticks) {
    std::vector<int> columns;
    for (int t = 0; t < ticks; ++t) {
      // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
      EXPECT_FALSE(Tick()) << t;
      columns.push_back(program.game.HeadX);
    }
    return columns;
  }
};

TEST(DriftInAGame, EveryOtherTickTheHeadIsPushedAndDrawnAtItsPushedPlace) {
  DriftingGame game;
  const std::vector<int> columns = game.Columns(18);
  // The first tick of a run's first game turns from no direction to up, so it does not drift;
  // the drift steps are ticks 3, 5, 7, ... with the pushes +1, 0, -1, 0, +1, 0, -1, -1.
  EXPECT_EQ(columns, (std::vector<int>{100, 100, 101, 101, 101, 101, 100, 100, 100, 100, 101, 101, 101, 101, 100,
                                       100, 99, 99}));
  // Tick t draws row 100 - t; a colour of 199 or more there is a snake pixel.
  for (int t = 1; t <= 18; ++t) EXPECT_GE(game.Pixel(columns[static_cast<std::size_t>(t - 1)], 100 - t), 199) << t;
  // The diagonal step of tick 3, from (100, 98) to (101, 97), leaves the two pixels beside it alone.
  EXPECT_EQ(game.Pixel(100, 97), testing::kFieldColour);
  EXPECT_EQ(game.Pixel(101, 98), testing::kFieldColour);
}

TEST(DriftInAGame, ThePushedPlaceIsTheOneTested) {
  struct Case {
    int x;
    bool over;
  };
  // The first push comes in tick 3, from (100, 98) to (101, 97). A wall pixel at column 101 ends
  // the game; one straight ahead at column 100 is passed by.
  for (const Case& c : {Case{101, true}, Case{100, false}}) {
    DriftingGame game(testing::ItemsOnTheRightField().Set(c.x, 97, testing::kWallColour));
    game.Columns(2);
    EXPECT_EQ(game.Tick(), c.over) << c.x;
  }
}

TEST(DriftInAGame, ATurnSkipsTheDriftOfItsTickAndTheNextDriftTickPushesAgain) {
  DriftingGame game;
  game.Columns(4);
  // One drift step so far, in tick 3: phase 0 pushed by 1 and moved on to 1.4.
  ASSERT_NEAR(game.program.game.DriftPhase, 1.4, 1e-9);
  game.Press(testing::kLeftArrow);
  game.Columns(1);  // tick 5: a drift tick, but the snake turns
  EXPECT_NEAR(game.program.game.DriftPhase, 1.4, 1e-9);
  EXPECT_EQ(game.program.game.HeadY, 96);
  game.Columns(1);
  EXPECT_NEAR(game.program.game.DriftPhase, 1.4, 1e-9);
  game.Columns(1);
  EXPECT_NEAR(game.program.game.DriftPhase, 2.8, 1e-9);
  EXPECT_EQ(game.program.game.HeadY, 96) << "phase 1.4 pushes by 0";
  game.Columns(2);
  EXPECT_EQ(game.program.game.HeadY, 95) << "phase 2.8 pushes by -1, moving left that is up";

  // A turn on a tick without drift does not hold back the drift tick after it.
  DriftingGame other;
  other.Columns(3);
  other.Press(testing::kLeftArrow);
  other.Columns(1);
  other.Columns(1);
  EXPECT_NEAR(other.program.game.DriftPhase, 2.8, 1e-9);
}

TEST(DriftInAGame, WhileSteadyTicksCountDownThePhaseStandsStill) {
  DriftingGame game;
  // Tick 3 would be the first drift step, but it falls within the three steady ticks. Tick 5 then
  // starts from phase 0 and pushes by 1.
  game.program.game.SteadyTicks = 3;
  EXPECT_EQ(game.Columns(4), (std::vector<int>{100, 100, 100, 100}));
  EXPECT_EQ(game.program.game.SteadyTicks, 0);
  EXPECT_EQ(game.program.game.DriftPhase, 0.0);
  EXPECT_EQ(game.Columns(1), std::vector<int>{101}) << "the fifth tick drifts again";
}

TEST(DriftInAGame, InEasyModeEvenMuchDrinkDoesNotPush) {
  DriftingGame game;
  // Twelve promille would drift at 1.2 a step in Hard mode; the difficulty alone holds it back.
  game.program.settings.Difficulty = GameSettings::kEasy;
  game.program.game.Promille = 12.0;
  EXPECT_EQ(game.Columns(12), std::vector<int>(12, 100));
  EXPECT_EQ(game.program.game.DriftPhase, 0.0);
}

}  // namespace
}  // namespace tipsnake

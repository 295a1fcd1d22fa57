// The playfield decides where the snake may go: these are the rules the game relies on.
#include <gtest/gtest.h>

#include <vector>

#include "colours.h"
#include "tools/our_data_set.h"

namespace tipsnake::kit {
namespace {

using testing::OurDataSet;
using testing::PixelOf;

const Picture& Playfield() { return OurDataSet().pictures[kPlayfieldPicture]; }

// Every pixel the head can reach from the start by steps to any of its 8 neighbours (a drift
// step is diagonal) through colours below 199; `escaped` tells whether the screen edge was reached.
struct Reach {
  std::vector<bool> reached = std::vector<bool>(64000, false);
  bool escaped = false;
  bool At(int x, int y) const { return reached[static_cast<std::size_t>(y * 320 + x)]; }
};

Reach FloodFromStart(const Picture& picture) {
  Reach reach;
  std::vector<std::pair<int, int>> todo{{100, 100}};
  reach.reached[100 * 320 + 100] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x == 0 || y == 0 || x == 319 || y == 199) reach.escaped = true;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx > 319 || ny > 199) continue;
        const std::size_t at = static_cast<std::size_t>(ny * 320 + nx);
        if (reach.reached[at] || IsDeadlyColour(picture.pixels[at])) continue;
        reach.reached[at] = true;
        todo.push_back({nx, ny});
      }
  }
  return reach;
}

TEST(PlayfieldRules, TheWallHoldsTheSnakeInEvenOnDiagonalSteps) {
  const Reach reach = FloodFromStart(Playfield());
  EXPECT_FALSE(reach.escaped);
  EXPECT_FALSE(IsDeadlyColour(PixelOf(Playfield(), 100, 100)));
}

TEST(PlayfieldRules, TheStartHasRoomAbove) {
  const Reach reach = FloodFromStart(Playfield());
  for (int y = 40; y <= 100; ++y) EXPECT_TRUE(reach.At(100, y)) << "y " << y;
}

TEST(PlayfieldRules, MostOfTheItemRangeIsPlaceableAndEveryPlaceIsReachable) {
  const Picture& field = Playfield();
  const Reach reach = FloodFromStart(field);
  int places = 0, placeable = 0;
  for (int y = 31; y <= 154; ++y)
    for (int x = 31; x <= 274; ++x) {
      ++places;
      bool free = true;
      for (int row = 0; row < 27 && free; ++row)
        for (int column = 0; column < 25 && free; ++column) free = !IsDeadlyColour(PixelOf(field, x + column, y + row));
      if (!free) continue;
      ++placeable;
      // An item placed here must lie where the snake can get to it.
      for (int row = 0; row < 27; row += 13)
        for (int column = 0; column < 25; column += 12) ASSERT_TRUE(reach.At(x + column, y + row)) << x << "," << y;
    }
  EXPECT_GE(placeable, places * 8 / 10) << placeable << " of " << places;
}

TEST(PlayfieldRules, ThePlayAreaAvoidsItemColoursAndTheHintColour) {
  const Picture& field = Playfield();
  const Reach reach = FloodFromStart(field);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (!reach.At(x, y)) continue;
      const std::uint8_t c = PixelOf(field, x, y);
      ASSERT_FALSE(IsItemColour(c)) << x << "," << y << " has colour " << int(c);
      ASSERT_NE(c, 100) << x << "," << y;
    }
}

TEST(PlayfieldRules, TheHintLinesStandOnPlainPlayArea) {
  const Picture& field = Playfield();
  const Reach reach = FloodFromStart(field);
  struct Area { int x0, y0, x1, y1; };
  // "Press a key" at (130, 67) and "Enter - pause/bosskey" at (110, 165), a pixel around each.
  for (const Area& area : {Area{129, 66, 174, 72}, Area{109, 164, 194, 170}}) {
    const std::uint8_t plain = PixelOf(field, area.x0, area.y0);
    for (int y = area.y0; y <= area.y1; ++y)
      for (int x = area.x0; x <= area.x1; ++x) {
        EXPECT_EQ(PixelOf(field, x, y), plain) << x << "," << y;
        EXPECT_TRUE(reach.At(x, y)) << x << "," << y;
      }
  }
}

TEST(PlayfieldRules, TheReadoutPanelIsColourThirtyThreeBelowTheWall) {
  const Picture& field = Playfield();
  const Reach reach = FloodFromStart(field);
  for (int y = 188; y <= 196; ++y)
    for (int x = 128; x <= 192; ++x) {
      EXPECT_EQ(PixelOf(field, x, y), 33) << x << "," << y;
      EXPECT_FALSE(reach.At(x, y));
    }
}

TEST(PlayfieldRules, ThePaletteShowsWhatTheGameWritesOverIt) {
  const ColourTable colours = ColourTable::FromBlock(Playfield().palette);
  ColourTable game;
  ApplyGamePalette(game);
  for (int i = 0; i < 256; ++i)
    if (IsGamePaletteEntry(i)) {
      EXPECT_EQ(colours[i], game[i]) << "entry " << i;
    }
  EXPECT_EQ(colours[100], (Rgb6{63, 63, 63}));
  EXPECT_EQ(colours[94], (Rgb6{63, 41, 31}));
  EXPECT_EQ(colours[255], (Rgb6{0, 0, 0}));
  // The floor is dark enough for the white hint lines and the snake.
  EXPECT_LT(Brightness(colours[PixelOf(Playfield(), 100, 100)]), 16.0);
}

}  // namespace
}  // namespace tipsnake::kit

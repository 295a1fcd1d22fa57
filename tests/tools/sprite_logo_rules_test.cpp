#include <gtest/gtest.h>

#include <map>

#include "colours.h"
#include "tools/our_data_set.h"

namespace tipsnake::kit {
namespace {

using testing::OurDataSet;

struct ItemBlock {
  int block;
  int kind;
};
// The blocks the game draws as items: kinds 1..5 use blocks 1..5, kind 6 block 7, kind 7 block 8.
constexpr ItemBlock kItemBlocks[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 6}, {8, 7}};

TEST(SpriteRules, ItemsAreEatableAndNeverDeadly) {
  for (const ItemBlock& item : kItemBlocks) {
    const Bytes& pixels = OurDataSet().sprites[static_cast<std::size_t>(item.block - 1)];
    const SpriteShape& shape = kSpriteShapes[static_cast<std::size_t>(item.block - 1)];
    std::size_t drawn = 0, eatable = 0;
    for (std::uint8_t c : pixels) {
      EXPECT_FALSE(IsDeadlyColour(c)) << "block " << item.block;
      if (shape.transparent && c == kSpriteTransparentByte) continue;
      ++drawn;
      eatable += IsItemColour(c);
    }
    // The head eats what it touches of the item itself; around it, an opaque block shows its
    // background 0 and a transparent one nothing.
    if (shape.transparent) {
      EXPECT_GE(eatable * 100, drawn * 80) << "kind " << item.kind;
    } else {
      EXPECT_GE(eatable * 100, pixels.size() * 40) << "kind " << item.kind;
    }
  }
}

TEST(SpriteRules, TransparentBlocksHaveSpacesAroundThem) {
  for (int block : {5, 7, 8}) {
    const Bytes& pixels = OurDataSet().sprites[static_cast<std::size_t>(block - 1)];
    const SpriteShape& shape = kSpriteShapes[static_cast<std::size_t>(block - 1)];
    EXPECT_EQ(pixels.front(), kSpriteTransparentByte) << "block " << block;
    EXPECT_EQ(pixels[static_cast<std::size_t>(shape.width - 1)], kSpriteTransparentByte) << "block " << block;
    EXPECT_EQ(pixels.back(), kSpriteTransparentByte) << "block " << block;
  }
}

TEST(SpriteRules, TheOrbitingItemsAreVisibleOnTheResultScreen) {
  // Entry 94 is set for play only: the result screen shows blocks 1..4 in the game palette.
  const ColourTable shown = ResultScreenPalette();
  for (int block = 1; block <= 4; ++block)
    for (std::uint8_t c : OurDataSet().sprites[static_cast<std::size_t>(block - 1)])
      if (c != 0) {
        EXPECT_GT(Brightness(shown[c]), 0.0) << "block " << block << " colour " << int(c);
      }
}

TEST(SpriteRules, TheBigSteinIsVisibleInTheExitPalette) {
  const ColourTable exit = ExitScreenPalette();
  for (std::uint8_t c : OurDataSet().sprites[4])
    if (c != kSpriteTransparentByte) {
      EXPECT_GT(Brightness(exit[c]), 0.0) << "colour " << int(c);
    }
}

TEST(LogoRules, OnlyTheThreeRampColoursOnBlack) {
  std::map<int, int> used;
  for (std::uint8_t c : OurDataSet().logo) ++used[c];
  for (const auto& [colour, count] : used) EXPECT_TRUE(colour == 0 || colour >= 253) << "colour " << colour;
  // Something stays (255), something goes with the second ramp (253) and something comes (254).
  for (int colour : {253, 254, 255}) EXPECT_GT(used[colour], 300) << "colour " << colour;
}

}  // namespace
}  // namespace tipsnake::kit

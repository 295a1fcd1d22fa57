// The colours the screens give meaning to, checked on our pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "colours.h"
#include "pictures.h"
#include "tools/our_data_set.h"

namespace tipsnake::kit {
namespace {

using testing::OurDataSet;
using testing::PixelOf;

const Picture& PictureNumber(int n) { return OurDataSet().pictures[static_cast<std::size_t>(n)]; }

// The smallest rectangle around a colour's pixels, with both ends inclusive. It starts inside out,
// so the first Add sets all four edges; until then x1 is less than x0.
struct Box {
  int x0 = 320, y0 = 200, x1 = -1, y1 = -1;
  int pixels = 0;
  void Add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ++pixels;
  }
};

// Where each colour of a picture is used.
std::map<int, Box> ColourBoxes(const Picture& picture) {
  // Indexing the map creates a box at a colour's first pixel, so count(c) tells whether the
  // picture uses c at all. The tests ask that before at(), which throws for an unused colour.
  std::map<int, Box> boxes;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) boxes[PixelOf(picture, x, y)].Add(x, y);
  return boxes;
}

TEST(MenuPictureRules, TheFourLabelsAreEachInTheirOwnColourTopToBottom) {
  const auto boxes = ColourBoxes(PictureNumber(kMenuPicture));
  for (int colour = 60; colour <= 63; ++colour) {
    ASSERT_TRUE(boxes.count(colour)) << "no label in colour " << colour;
    const Box& label = boxes.at(colour);
    EXPECT_GT(label.pixels, 40);
    // Both ends are inclusive, so a label may span at most 24 rows. A stray pixel elsewhere in its
    // colour would stretch the box and fail.
    EXPECT_LT(label.y1 - label.y0, 24) << "colour " << colour << " is used outside its label";
    if (colour > 60) {
      // The label must start below the last row of the one before, so no two share a row. The
      // previous round has already asserted that its colour exists.
      EXPECT_GT(label.y0, boxes.at(colour - 1).y1) << "colour " << colour;
    }
  }
}

TEST(MenuPictureRules, TheAnimatedBandIsUsedAndItsGradientMirrorsSmoothly) {
  const Picture& menu = PictureNumber(kMenuPicture);
  const auto boxes = ColourBoxes(menu);
  int animated = 0;
  for (int c = 166; c <= 254; ++c) animated += boxes.count(c) ? boxes.at(c).pixels : 0;
  EXPECT_GT(animated, 2000);
  const ColourTable colours = ColourTable::FromBlock(menu.palette);
  // Pairs run from 166 with 254 to 209 with 211; entry 210 is the middle and has no partner.
  for (int j = 0; j <= 43; ++j) EXPECT_EQ(colours[166 + j], colours[254 - j]) << "entry " << 166 + j;
  // Mirrored, the band 166..254 runs 254..211, 210, 211..254: neighbours stay close everywhere.
  for (int i = 210; i < 254; ++i) {
    // Checking the upper half is enough, since the mirror test covers the lower one. The limit of
    // 8 is for the three channel differences together.
    const Rgb6 a = colours[i], b = colours[i + 1];
    EXPECT_LE(std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue), 8) << "entry " << i;
  }
}

// The pixels the four orbiting 12 x 19 sprites sweep on the result screen.
std::vector<bool> OrbitPixels() {
  std::vector<bool> orbit(64000, false);
  // 1400 steps of 0.0045 make 6.3, just over a full turn of about 6.283. A step moves the sprite
  // by less than half a pixel, so the path has no gaps. The sweep stays within x 30 to 261 and y
  // 45 to 123, which keeps the index inside the screen.
  for (int step = 0; step < 1400; ++step) {
    const double a = step * 0.0045;
    const long left = 140 + std::lround(110 * std::cos(a)), top = 75 + std::lround(30 * std::sin(a));
    for (long y = top; y < top + 19; ++y)
      for (long x = left; x < left + 12; ++x) orbit[static_cast<std::size_t>(y * 320 + x)] = true;
  }
  return orbit;
}

TEST(ResultPictureRules, TheBannerLightsInEighteenPartsFromLeftToRight) {
  const auto boxes = ColourBoxes(PictureNumber(kResultPicture));
  for (int colour = 50; colour <= 67; ++colour) {
    ASSERT_TRUE(boxes.count(colour)) << "no banner part in colour " << colour;
    if (colour > 50) {
      // Only the left edges must advance; neighbouring parts may overlap in x, as slanted letters
      // would.
      EXPECT_GT(boxes.at(colour).x0, boxes.at(colour - 1).x0) << "colour " << colour;
    }
    // Row 45 is the highest the orbiting sprites reach.
    EXPECT_LT(boxes.at(colour).y1, 45) << "the banner reaches into the orbit, colour " << colour;
  }
}

TEST(ResultPictureRules, BeforeTheFlashNothingOfTheBannerShows) {
  // A result that earns no place leaves 50..68 black: the whole sign must be drawn in them.
  const Picture& result = PictureNumber(kResultPicture);
  for (int y = 6; y < 45; ++y)  // inside the screen's blue frame
    for (int x = 6; x < 314; ++x) {
      const int colour = PixelOf(result, x, y);
      // Colour 68 is refused here although it is black at that time too, because it belongs to the
      // name request further down.
      ASSERT_TRUE(colour == 0 || (colour >= 50 && colour <= 67)) << x << "," << y << " is in colour " << colour;
    }
}

TEST(ResultPictureRules, TheNameRequestIsNearTheNameRowAndPurpleIsNotUsed) {
  const auto boxes = ColourBoxes(PictureNumber(kResultPicture));
  ASSERT_TRUE(boxes.count(68));
  EXPECT_GE(boxes.at(68).y0, 130);
  EXPECT_LE(boxes.at(68).y1, 190);
  EXPECT_FALSE(boxes.count(255));
}

TEST(ResultPictureRules, TheOrbitTheTextAndTheNameRowAreLeftBlack) {
  const Picture& result = PictureNumber(kResultPicture);
  const std::vector<bool> orbit = OrbitPixels();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Both areas include their end pixels: the text takes 166 by 8 and the name row 65 by 10.
      const bool text = x >= 70 && x <= 235 && y >= 80 && y <= 87;
      const bool name = x >= 128 && x <= 192 && y >= 165 && y <= 174;
      if (text || name || orbit[static_cast<std::size_t>(y * 320 + x)]) {
        ASSERT_EQ(PixelOf(result, x, y), 0) << x << "," << y;
      }
    }
}

TEST(ResultPictureRules, EverythingElseIsDrawnInColoursTheScreenLights) {
  // Brightness is judged in the palette the result screen shows, not in the picture's own, where a
  // colour could look fine and still be black on screen.
  const ColourTable shown = ResultScreenPalette();
  for (const auto& [colour, box] : ColourBoxes(PictureNumber(kResultPicture)))
    if (colour != 0) {
      EXPECT_GT(Brightness(shown[colour]), 0.0) << "colour " << colour << " is black there";
    }
}

TEST(HighScorePictureRules, TheTableAreaIsPlainAndTheTextColoursAreNotUsed) {
  const Picture& scores = PictureNumber(kHighScorePicture);
  // The area's top left pixel sets the ground colour. Which colour it is doesn't matter, as long
  // as the whole 64 by 96 area shares it.
  const std::uint8_t plain = PixelOf(scores, 130, 50);
  for (int y = 50; y <= 145; ++y)
    for (int x = 130; x <= 193; ++x) ASSERT_EQ(PixelOf(scores, x, y), plain) << x << "," << y;
  const auto boxes = ColourBoxes(scores);
  EXPECT_FALSE(boxes.count(10));
  EXPECT_FALSE(boxes.count(254));
  EXPECT_TRUE(boxes.count(253));
  EXPECT_TRUE(boxes.count(255));
  // The rows' blue and magenta must stand out from the table's ground.
  const ColourTable colours = ColourTable::FromBlock(scores.palette);
  // The absolute difference lets the ground be darker or lighter than the text, as long as it is
  // far enough away.
  EXPECT_GT(std::abs(Brightness(colours[plain]) - Brightness({10, 15, 63})), 15.0);
  EXPECT_GT(std::abs(Brightness(colours[plain]) - Brightness({63, 0, 63})), 15.0);
}

TEST(OptionsTextRules, BossAndInfoPalettesKeepColoursFifteenAndTwentyFiveReadableOnZero) {
  for (int n : {kBossPicture, kInfoPicture}) {
    const ColourTable colours = ColourTable::FromBlock(PictureNumber(n).palette);
    // The sign counts here: the text colours must be brighter than colour 0, so dark text on a
    // light ground fails.
    EXPECT_GT(Brightness(colours[15]) - Brightness(colours[0]), 25.0) << "picture " << n;
    EXPECT_GT(Brightness(colours[25]) - Brightness(colours[0]), 25.0) << "picture " << n;
  }
}

TEST(ExitPictureRules, EveryPixelIsVisibleInTheExitPaletteOrSeeThrough) {
  const ColourTable shown = ExitScreenPalette();
  int visible = 0;
  for (const auto& [colour, box] : ColourBoxes(PictureNumber(kExitPicture))) {
    // 0 and 254 are the see-through colours, so they need no brightness and don't count as
    // visible.
    if (colour == 0 || colour == 254) continue;
    EXPECT_GT(Brightness(shown[colour]), 0.0) << "colour " << colour << " is black there";
    visible += box.pixels;
  }
  EXPECT_GT(visible, 64000 / 4);
}

TEST(ExitPictureRules, TheZoomedSpriteShowsThroughThePicture) {
  const Picture& exit = PictureNumber(kExitPicture);
  // Index 4 is the fifth sprite, as the array counts from 0.
  const Canvas zoom = LastExitZoomFrame(OurDataSet().sprites[4]);
  int sprite = 0, showing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (zoom.At(x, y) != 0) {
        ++sprite;
        const std::uint8_t c = PixelOf(exit, x, y);
        // The comparison adds 1 for a see-through picture pixel and 0 for one that would cover the
        // sprite.
        showing += c == 0 || c == 254;
      }
  // Without this an empty zoom frame would pass the next check as 0 out of 0.
  EXPECT_GT(sprite, 10000);
  // At least 95 in 100 sprite pixels must show, in whole numbers rounded down: 10001 of them need
  // 9500.
  EXPECT_GE(showing, sprite * 95 / 100);
}

}  // namespace
}  // namespace tipsnake::kit

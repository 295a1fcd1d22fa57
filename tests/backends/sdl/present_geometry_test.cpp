/*
 * Checks the arithmetic that fits a 320 x 200 picture into a window: the 4:3 rectangle, the
 * whole-number enlargement before the final scaling, and the taps that blend neighbouring source
 * pixels.
 */
#include <gtest/gtest.h>

#include "backends/sdl/present_geometry.h"

namespace tipsnake {
namespace {

TEST(PresentGeometry, ThePictureIsTheLargestCentredFourByThreeRectangle) {
  struct Case {
    int width, height;
    ScreenRect expected;
  };
  // At 1000 x 400 the height is the limit: 400 * 4 / 3 gives 533, and (1000 - 533) / 2 leaves 233
  // at the left. An empty window gives an empty rectangle.
  for (const Case& c : {Case{960, 720, {0, 0, 960, 720}}, Case{1000, 400, {233, 0, 533, 400}},
                        Case{640, 800, {0, 160, 640, 480}}, Case{1920, 1080, {240, 0, 1440, 1080}},
                        Case{0, 0, {}}}) {
    EXPECT_EQ(LetterboxOf(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

// Each axis rounds up by itself: 960 / 320 is 3, but 720 / 200 is 3.6 and becomes 4. The factor
// stops at 8.
TEST(PresentGeometry, PreScaleIsTheWholeNumberAtOrAboveTheFinalSize) {
  EXPECT_EQ(PreScaleFor({0, 0, 960, 720}), (PreScale{3, 4}));
  EXPECT_EQ(PreScaleFor({0, 0, 320, 240}), (PreScale{1, 2}));
  EXPECT_EQ(PreScaleFor({0, 0, 640, 400}), (PreScale{2, 2}));
  EXPECT_EQ(PreScaleFor({0, 0, 8000, 6000}), (PreScale{8, 8}));
}

TEST(PresentGeometry, AWholeMultipleCopiesPixelsWithoutBlending) {
  const ScaleTaps taps = SharpScaleTaps(320, 960, 3);
  ASSERT_EQ(taps.first.size(), 960u);
  for (std::size_t d = 0; d < 960; ++d) {
    EXPECT_EQ(taps.first[d], d / 3);
    EXPECT_EQ(taps.weight[d], 0);
  }
}

TEST(PresentGeometry, OtherSizesBlendOnlyAtPixelBorders) {
  const ScaleTaps taps = SharpScaleTaps(200, 720, 4);  // 3.6 window rows per picture row
  int blended = 0;
  for (std::size_t d = 0; d < taps.first.size(); ++d) {
    if (d > 0) {
      EXPECT_GE(taps.first[d], taps.first[d - 1]);
    }
    // A nonzero weight also reads the next row, which must still exist.
    EXPECT_LT(taps.first[d] + (taps.weight[d] ? 1 : 0), 200);
    if (taps.weight[d] != 0) ++blended;
  }
  EXPECT_EQ(taps.first.front(), 0);
  EXPECT_EQ(taps.first.back(), 199);
  // At most one blended window row per border between two picture rows.
  EXPECT_LE(blended, 199);
  EXPECT_GT(blended, 100);
}

}  // namespace
}  // namespace tipsnake

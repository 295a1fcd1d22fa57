#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monitor/present_geometry.h"
#include "monitor/scale_modes.h"

namespace tipsnake {
namespace {

TEST(PresentGeometry, ThePictureIsTheLargestCentredFourByThreeRectangle) {
  struct Case {
    int width, height;
    ScreenRect expected;
  };
  for (const Case& c : {Case{960, 720, {0, 0, 960, 720}}, Case{1000, 400, {233, 0, 533, 400}},
                        Case{640, 800, {0, 160, 640, 480}}, Case{1920, 1080, {240, 0, 1440, 1080}},
                        Case{0, 0, {}}}) {
    EXPECT_EQ(LetterboxOf(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

// Each mode for each picture, in the first window, a full HD screen, windows between and ones
// smaller than the picture.
TEST(PresentGeometry, EachScaleModePlacesThePictureCentred) {
  struct Case {
    ScaleMode mode;
    PictureSize picture;
    int width, height;
    ScreenRect expected;
  };
  const ScaleMode aspect = ScaleMode::kAspect, integer = ScaleMode::kInteger, square = ScaleMode::kSquare;
  for (const Case& c : {
           Case{aspect, kGraphicsPicture, 1920, 1080, {240, 0, 1440, 1080}},
           Case{aspect, kTextModePicture, 1000, 400, {233, 0, 533, 400}},
           // Whole multiples of 320 by 240 (each row 6/5 as tall), then of 320 by 200, then 4:3.
           Case{integer, kGraphicsPicture, 960, 720, {0, 0, 960, 720}},
           Case{integer, kGraphicsPicture, 1024, 768, {32, 24, 960, 720}},
           Case{integer, kGraphicsPicture, 1920, 1080, {320, 60, 1280, 960}},
           Case{integer, kGraphicsPicture, 959, 720, {159, 120, 640, 480}},
           Case{integer, kGraphicsPicture, 640, 400, {160, 80, 320, 240}},
           Case{integer, kGraphicsPicture, 320, 230, {0, 15, 320, 200}},
           Case{integer, kGraphicsPicture, 319, 199, {27, 0, 265, 199}},
           // The text mode: 720 by 540, then 720 by 400, then 4:3.
           Case{integer, kTextModePicture, 960, 720, {120, 90, 720, 540}},
           Case{integer, kTextModePicture, 1920, 1080, {240, 0, 1440, 1080}},
           Case{integer, kTextModePicture, 800, 480, {40, 40, 720, 400}},
           Case{integer, kTextModePicture, 640, 480, {0, 0, 640, 480}},
           // Square pixels: 16:10, and the text mode's 9:5.
           Case{square, kGraphicsPicture, 960, 720, {0, 60, 960, 600}},
           Case{square, kGraphicsPicture, 1920, 1080, {96, 0, 1728, 1080}},
           Case{square, kTextModePicture, 960, 720, {0, 93, 960, 533}},
           Case{square, kTextModePicture, 720, 400, {0, 0, 720, 400}},
           Case{square, kGraphicsPicture, 0, 0, {}},
       }) {
    EXPECT_EQ(PictureRectOf(c.mode, c.width, c.height, c.picture), c.expected)
        << NameOf(c.mode) << " " << c.picture.width << "x" << c.picture.height << " in " << c.width << "x" << c.height;
  }
}

TEST(PresentGeometry, ScaleModesGoByNameAndCycle) {
  for (ScaleMode mode : kScaleModes) EXPECT_EQ(ScaleModeNamed(NameOf(mode)), mode) << NameOf(mode);
  EXPECT_FALSE(ScaleModeNamed("Aspect"));
  EXPECT_FALSE(ScaleModeNamed(""));
  EXPECT_EQ(NextScaleMode(ScaleMode::kAspect), ScaleMode::kInteger);
  EXPECT_EQ(NextScaleMode(ScaleMode::kInteger), ScaleMode::kSquare);
  EXPECT_EQ(NextScaleMode(ScaleMode::kSquare), ScaleMode::kAspect);
  EXPECT_EQ(ScaleModeChoices(), "aspect, integer or square");
}

TEST(PresentGeometry, PreScaleIsTheWholeNumberAtOrAboveTheFinalSize) {
  struct Case {
    PictureSize picture;
    ScreenRect destination;
    PreScale expected;
  };
  for (const Case& c : {Case{kGraphicsPicture, {0, 0, 960, 720}, {3, 4}}, Case{kGraphicsPicture, {0, 0, 320, 240}, {1, 2}},
                        Case{kGraphicsPicture, {0, 0, 640, 400}, {2, 2}},
                        Case{kGraphicsPicture, {0, 0, 8000, 6000}, {8, 8}},
                        // The text mode: 1.33 times across and 1.8 down in the first window, then
                        // a window whose picture is as tall as the text mode's, and one smaller.
                        Case{kTextModePicture, {0, 0, 960, 720}, {2, 2}}, Case{kTextModePicture, {0, 0, 533, 400}, {1, 1}},
                        Case{kTextModePicture, {0, 0, 1440, 1080}, {2, 3}},
                        Case{kTextModePicture, {0, 0, 320, 240}, {1, 1}},
                        Case{kTextModePicture, {0, 0, 8000, 6000}, {8, 8}}}) {
    EXPECT_EQ(PreScaleFor(c.destination, c.picture), c.expected)
        << c.picture.width << "x" << c.picture.height << " into " << c.destination.width << "x" << c.destination.height;
  }
}

TEST(PresentGeometry, AWholeMultipleCopiesPixelsWithoutBlending) {
  const ScaleTaps taps = SharpScaleTaps(320, 960, 3);
  ASSERT_EQ(taps.first.size(), 960u);
  for (std::size_t d = 0; d < 960; ++d) {
    EXPECT_EQ(taps.first[d], d / 3);
    EXPECT_EQ(taps.weight[d], 0);
  }
}

// Along either axis of either picture, into windows larger and smaller than the picture: each
// destination pixel takes a picture pixel (and blends in the next one) that exists, in order from
// the first picture pixel to the last. Enlarged, the picture keeps every pixel and blends at most
// one destination pixel per border between two picture pixels.
TEST(PresentGeometry, EveryDestinationPixelComesFromPicturePixelsInOrder) {
  struct Case {
    int source, destination;
  };
  for (const Case& c : {Case{200, 720}, Case{320, 1000}, Case{720, 960}, Case{400, 720}, Case{720, 1440}, Case{400, 1080},
                        Case{720, 533}, Case{400, 300}, Case{720, 320}, Case{400, 240}}) {
    const int preScale = PreScaleFor({0, 0, c.destination, c.destination}, {c.source, c.source}).x;
    const ScaleTaps taps = SharpScaleTaps(c.source, c.destination, preScale);
    const std::string what = std::to_string(c.source) + " to " + std::to_string(c.destination);
    ASSERT_EQ(taps.first.size(), static_cast<std::size_t>(c.destination)) << what;
    ASSERT_EQ(taps.weight.size(), taps.first.size()) << what;
    std::vector<bool> shown(static_cast<std::size_t>(c.source));
    int blended = 0;
    for (std::size_t d = 0; d < taps.first.size(); ++d) {
      const int first = taps.first[d], last = first + (taps.weight[d] != 0 ? 1 : 0);
      ASSERT_LT(last, c.source) << what << ": " << d;
      ASSERT_LE(taps.weight[d], 256) << what << ": " << d;
      if (d > 0) {
        ASSERT_GE(first, taps.first[d - 1]) << what << ": " << d;
      }
      shown[static_cast<std::size_t>(first)] = shown[static_cast<std::size_t>(last)] = true;
      if (taps.weight[d] != 0) ++blended;
    }
    EXPECT_EQ(taps.first.front(), 0) << what;
    EXPECT_EQ(taps.first.back() + (taps.weight.back() != 0 ? 1 : 0), c.source - 1) << what;
    if (c.destination % c.source != 0) {
      EXPECT_GT(blended, 0) << what << ": the borders are smoothed";
    }
    if (c.destination < c.source) continue;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0) << what;
    EXPECT_LE(blended, c.source - 1) << what;
  }
}

}  // namespace
}  // namespace tipsnake

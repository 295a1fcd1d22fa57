// Which part of the picture the page gives the canvas anew.
#include "backends/web/web_picture_damage.h"

#include <gtest/gtest.h>

#include <vector>

namespace tipsnake {
namespace {

constexpr int kWidth = 8, kHeight = 5;

// Gives each index its own opaque colour, so that a pixel whose index changes also looks
// different. Entry 7 is 0xFF070707.
RgbaColours Greys() {
  RgbaColours colours{};
  for (std::uint32_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | i * 0x010101u;
  return colours;
}

// Update compares with the picture it was last given, so the same picture again yields an empty
// area. Another height makes everything new, although the first five rows are equal, and so does
// Forget for an unchanged picture.
TEST(WebPictureDamage, TheFirstPictureAndAnotherSizeAreNewWhole) {
  WebPictureDamage damage;
  std::vector<std::uint8_t> picture(kWidth * kHeight, 1);
  EXPECT_EQ(damage.Update(picture.data(), kWidth, kHeight, Greys()), (PictureArea{0, 0, kWidth, kHeight}));
  EXPECT_TRUE(damage.Update(picture.data(), kWidth, kHeight, Greys()).Empty());
  std::vector<std::uint8_t> taller(kWidth * (kHeight + 1), 1);
  EXPECT_EQ(damage.Update(taller.data(), kWidth, kHeight + 1, Greys()), (PictureArea{0, 0, kWidth, kHeight + 1}));
  damage.Forget();
  EXPECT_EQ(damage.Update(taller.data(), kWidth, kHeight + 1, Greys()), (PictureArea{0, 0, kWidth, kHeight + 1}));
}

struct Change {
  const char* what;
  std::vector<int> pixelsSetTo7;     // indexes into the picture, all 1 before
  std::vector<int> coloursChanged;   // palette entries given another colour
  PictureArea expected;
};

// The area is x, y, width, height. Pixels (6, 1) and (2, 3) span columns 2 to 6 and rows 1 to 3,
// which gives {2, 1, 5, 3}. A palette change counts only where a pixel shows that entry.
TEST(WebPictureDamage, GivesTheSmallestRectangleOfWhatLooksDifferent) {
  const Change changes[] = {
      {"nothing", {}, {}, {}},
      {"one pixel", {2 * kWidth + 3}, {}, {3, 2, 1, 1}},
      {"two pixels apart", {1 * kWidth + 6, 3 * kWidth + 2}, {}, {2, 1, 5, 3}},
      {"the last pixel", {kWidth * kHeight - 1}, {}, {kWidth - 1, kHeight - 1, 1, 1}},
      {"a colour no pixel shows", {}, {9}, {}},
      {"the colour of every pixel", {}, {1}, {0, 0, kWidth, kHeight}},
      {"a pixel's new index and its colour", {4 * kWidth}, {7}, {0, 4, 1, 1}},
  };
  for (const Change& c : changes) {
    WebPictureDamage damage;
    std::vector<std::uint8_t> picture(kWidth * kHeight, 1);
    RgbaColours colours = Greys();
    damage.Update(picture.data(), kWidth, kHeight, colours);
    for (int i : c.pixelsSetTo7) picture[static_cast<std::size_t>(i)] = 7;
    // Flipping a whole byte always gives another colour: entry 9 goes from 0xFF090909 to
    // 0xFFF60909.
    for (int i : c.coloursChanged) colours[static_cast<std::size_t>(i)] ^= 0x00FF0000u;
    EXPECT_EQ(damage.Update(picture.data(), kWidth, kHeight, colours), c.expected) << c.what;
    // What was given is taken as shown.
    EXPECT_TRUE(damage.Update(picture.data(), kWidth, kHeight, colours).Empty()) << c.what;
  }
}

}  // namespace
}  // namespace tipsnake

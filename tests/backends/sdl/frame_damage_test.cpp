/*
 * Checks how changes between successive frames become the rectangles to redraw, and how far each
 * source pixel reaches in the scaled picture. The change tests share one pattern: a first Update
 * takes in a starting frame, the picture or palette is altered, and the next Update returns the
 * areas that differ. Each Update also becomes the baseline for the one after it, so a call left
 * out or added changes what the following one reports. The last test needs no frame and compares
 * ReachOf with the scaling taps it is built from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "backends/sdl/frame_damage.h"

namespace tipsnake {
namespace {

// The index is row plus column modulo 150, so the background uses only indices 0 to 149 and direct
// neighbours always differ. The tests rely on the higher ones being free: 222, 230 to 250 and 251
// appear only where a test puts them, and changing colour 200 touches no pixel.
struct Frame {
  Frame() : picture(64000) {
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i / 320 + i % 320) % 150);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = 0x010305u * static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint8_t> picture;
  XrgbPalette palette{};
};

// The right and bottom edges are exclusive: an area of x 9 and width 4 holds columns 9 to 12.
bool Holds(const ScreenRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

TEST(FrameDamage, FindsExactlyTheChangedPlaces) {
  struct Row {
    const char* what;
    void (*before)(Frame&);  // the frame shown first
    void (*change)(Frame&);  // the next frame
    std::vector<ScreenRect> areas;
  };
  auto plain = [](Frame&) {};
  // Areas are compared in order, so the upper one comes first. In the last row, changes at columns
  // 9 and 12 of row 7 come back as one area of width 4, unchanged columns 10 and 11 included,
  // while the two distant pixels stay separate.
  const Row rows[] = {
      {"nothing", plain, plain, {}},
      {"a colour no pixel shows", plain, [](Frame& f) { f.palette[200] ^= 0xFF; }, {}},
      {"one pixel", plain, [](Frame& f) { f.picture[42 * 320 + 17] = 222; }, {{17, 42, 1, 1}}},
      {"a pixel set to the index it had", plain, [](Frame& f) { f.picture[5] = f.picture[5]; }, {}},
      {"two pixels far apart", plain,
       [](Frame& f) { f.picture[10 * 320 + 10] = 222, f.picture[150 * 320 + 300] = 222; },
       {{10, 10, 1, 1}, {300, 150, 1, 1}}},
      {"a colour shown by one pixel", [](Frame& f) { f.picture[7 * 320 + 9] = 251; },
       [](Frame& f) { f.palette[251] = 1; }, {{9, 7, 1, 1}}},
      {"a pixel and a colour on one row", [](Frame& f) { f.picture[7 * 320 + 9] = 251; },
       [](Frame& f) { f.palette[251] = 1, f.picture[7 * 320 + 12] = 0; }, {{9, 7, 4, 1}}},
  };
  for (const Row& row : rows) {
    Frame frame;
    // Must run ahead of the first Update, so that what it draws belongs to the baseline and is not
    // itself reported as a change.
    row.before(frame);
    FrameDamage damage;
    ASSERT_EQ(damage.Update(frame.picture.data(), frame.palette).size(), 1u);  // the first frame: whole
    row.change(frame);
    EXPECT_EQ(damage.Update(frame.picture.data(), frame.palette), row.areas) << row.what;
  }
}

// The frame is the same in all three calls, so the full rectangle can only come from Forget. The
// empty result after it shows that the redraw stored the frame again.
TEST(FrameDamage, AfterForgettingTheWholePictureIsChanged) {
  Frame frame;
  FrameDamage damage;
  damage.Update(frame.picture.data(), frame.palette);
  damage.Forget();
  EXPECT_EQ(damage.Update(frame.picture.data(), frame.palette), (std::vector<ScreenRect>{{0, 0, 320, 200}}));
  EXPECT_TRUE(damage.Update(frame.picture.data(), frame.palette).empty());
}

// Random frames of every kind of change: each pixel whose index or colour changed lies in an
// area, the areas stay within the picture and their number within the limit.
TEST(FrameDamage, EveryChangedPixelLiesInAnArea) {
  // The fixed seed gives the same frames on every run, so a failing round can be repeated.
  std::mt19937 random(3);
  Frame frame;
  FrameDamage damage;
  damage.Update(frame.picture.data(), frame.palette);
  for (int round = 0; round < 300; ++round) {
    // This copy equals what the last Update saw, since every round ends its changes with one.
    const Frame before = frame;
    const int pixels = static_cast<int>(random() % 60), colours = static_cast<int>(random() % 4);
    for (int i = 0; i < pixels; ++i) frame.picture[random() % 64000] = static_cast<std::uint8_t>(random());
    for (int i = 0; i < colours; ++i) frame.palette[random() % 256] = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
    const std::vector<ScreenRect> areas = damage.Update(frame.picture.data(), frame.palette);
    ASSERT_LE(areas.size(), FrameDamage::kMostAreas);
    for (const ScreenRect& a : areas) {
      ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.width > 0 && a.height > 0 && a.x + a.width <= 320 && a.y + a.height <= 200);
    }
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * 320 + x);
        // A pixel is passed over only when both its index and its colour are as before; a new
        // index that happens to show the same colour must still be covered.
        if (before.palette[before.picture[i]] == frame.palette[frame.picture[i]] && before.picture[i] == frame.picture[i]) {
          continue;
        }
        bool held = false;
        for (const ScreenRect& a : areas) held = held || Holds(a, x, y);
        ASSERT_TRUE(held) << "round " << round << ": (" << x << ", " << y << ")";
      }
    }
  }
}

// The exit wipe's diagonal lines, and a snake's trail whose colours turn: the areas hold a few
// times the changed pixels, not the rectangle around them.
TEST(FrameDamage, DiagonalsAndTrailsStayNarrow) {
  Frame frame;
  FrameDamage damage;
  damage.Update(frame.picture.data(), frame.palette);
  // Overlapping areas count twice, so the sum is never below the number of pixels really covered.
  auto covered = [](const std::vector<ScreenRect>& areas) {
    long sum = 0;
    for (const ScreenRect& a : areas) sum += static_cast<long>(a.width) * a.height;
    return sum;
  };
  // The line falls 200 rows over 320 columns: x = 100 gives row 62. One rectangle around it would
  // be nearly the whole picture, so the limit of 6400 pixels can only be met by splitting it.
  for (int x = 0; x < 320; ++x) {
    if (x * 200 / 320 < 200) frame.picture[static_cast<std::size_t>(x * 200 / 320 * 320 + x)] = 0;
  }
  const std::vector<ScreenRect> line = damage.Update(frame.picture.data(), frame.palette);
  EXPECT_GT(line.size(), 3u);
  EXPECT_LT(covered(line), 64000 / 10);

  // An L-shaped trail in colours 230..250, then the colours turn.
  for (int i = 0; i < 100; ++i) frame.picture[static_cast<std::size_t>(20 * 320 + 50 + i)] = static_cast<std::uint8_t>(230 + i % 21);
  for (int i = 0; i < 100; ++i) frame.picture[static_cast<std::size_t>((20 + i) * 320 + 150)] = static_cast<std::uint8_t>(230 + i % 21);
  // Takes the drawn trail into the baseline, so the next call sees the palette change alone.
  damage.Update(frame.picture.data(), frame.palette);
  for (int i = 230; i <= 250; ++i) frame.palette[static_cast<std::size_t>(i)] += 0x010101;
  const std::vector<ScreenRect> trail = damage.Update(frame.picture.data(), frame.palette);
  EXPECT_LE(covered(trail), 3000);  // the rectangle around the trail holds 10100
}

// Each destination pixel lies in the reach of the source pixels it is made of, at scales whole,
// fractional, and below one.
TEST(FrameDamage, ReachHoldsEveryDestinationPixelOfASourcePixel) {
  for (const auto& [source, destination] : {std::pair{320, 960}, {320, 1000}, {200, 613}, {200, 719}, {320, 320}, {200, 150}}) {
    // Rounded up to a whole factor, and at least 1: 320 to 1000 gives 1319 / 320 = 4, and 200 to
    // 150 gives 1.
    const int preScale = std::max(1, (destination + source - 1) / source);
    const ScaleTaps taps = SharpScaleTaps(source, destination, preScale);
    const ScaleReach reach = ReachOf(taps, source);
    ASSERT_EQ(reach.lowest.size(), static_cast<std::size_t>(source));
    for (std::size_t d = 0; d < taps.first.size(); ++d) {
      const int s = taps.first[d];
      EXPECT_TRUE(reach.lowest[static_cast<std::size_t>(s)] <= static_cast<int>(d) &&
                  static_cast<int>(d) <= reach.highest[static_cast<std::size_t>(s)])
          << source << " to " << destination << ": " << d;
      // A weight other than zero means the destination pixel also mixes in source pixel s + 1, so
      // that one must reach it too. With weight 0 the neighbour is not looked up, as the last
      // source pixel has none.
      if (taps.weight[d] != 0) {
        EXPECT_TRUE(reach.lowest[static_cast<std::size_t>(s + 1)] <= static_cast<int>(d) &&
                    static_cast<int>(d) <= reach.highest[static_cast<std::size_t>(s + 1)])
            << source << " to " << destination << ": " << d << " blends in the next pixel";
      }
    }
    // Both bounds may only rise, so a run of source pixels reaches from the lowest of its first to
    // the highest of its last.
    for (std::size_t s = 0; s + 1 < reach.lowest.size(); ++s) {
      EXPECT_LE(reach.lowest[s], reach.lowest[s + 1]);
      EXPECT_LE(reach.highest[s], reach.highest[s + 1]);
    }
  }
}

}  // namespace
}  // namespace tipsnake

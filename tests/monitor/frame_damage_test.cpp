#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "monitor/frame_damage.h"

namespace tipsnake {
namespace {

// A picture of either size in 150 colours, in diagonal bands.
struct Frame {
  explicit Frame(PictureSize pictureSize = kGraphicsPicture)
      : size(pictureSize), picture(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) {
    const auto width = static_cast<std::size_t>(size.width);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i / width + i % width) % 150);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = 0x010305u * static_cast<std::uint32_t>(i);
  }
  std::uint8_t& At(int x, int y) { return picture[static_cast<std::size_t>(y * size.width + x)]; }
  const std::vector<ScreenRect>& ShowIn(FrameDamage& damage) const { return damage.Update(picture.data(), size, palette); }
  PictureSize size;
  std::vector<std::uint8_t> picture;
  PixelPalette palette{};
};

// The page's small picture: 8 by 5 pixels of index 1, in greys in the canvas's byte order.
constexpr PictureSize kPage{8, 5};
void OnePage(Frame& f) {
  std::fill(f.picture.begin(), f.picture.end(), 1);
  for (std::uint32_t i = 0; i < f.palette.size(); ++i) f.palette[i] = 0xFF000000u | i * 0x010101u;
}

bool Holds(const ScreenRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

TEST(FrameDamage, FindsExactlyTheChangedPlaces) {
  struct Row {
    const char* what;
    PictureSize size;
    void (*before)(Frame&);  // the frame shown first
    void (*change)(Frame&);  // the next frame
    std::vector<ScreenRect> areas;
  };
  auto plain = [](Frame&) {};
  const Row rows[] = {
      {"nothing", kGraphicsPicture, plain, plain, {}},
      {"a colour no pixel shows", kGraphicsPicture, plain, [](Frame& f) { f.palette[200] ^= 0xFF; }, {}},
      {"one pixel", kGraphicsPicture, plain, [](Frame& f) { f.At(17, 42) = 222; }, {{17, 42, 1, 1}}},
      {"a pixel set to the index it had", kGraphicsPicture, plain, [](Frame& f) { f.At(5, 0) = f.At(5, 0); }, {}},
      {"two pixels far apart", kGraphicsPicture, plain, [](Frame& f) { f.At(10, 10) = 222, f.At(300, 150) = 222; },
       {{10, 10, 1, 1}, {300, 150, 1, 1}}},
      {"a colour shown by one pixel", kGraphicsPicture, [](Frame& f) { f.At(9, 7) = 251; },
       [](Frame& f) { f.palette[251] = 1; }, {{9, 7, 1, 1}}},
      {"a pixel and a colour on one row", kGraphicsPicture, [](Frame& f) { f.At(9, 7) = 251; },
       [](Frame& f) { f.palette[251] = 1, f.At(12, 7) = 0; }, {{9, 7, 4, 1}}},
      {"the last pixel of a row", kGraphicsPicture, plain, [](Frame& f) { f.At(319, 0) = 222; }, {{319, 0, 1, 1}}},
      {"the bottom right corner", kGraphicsPicture, plain, [](Frame& f) { f.At(319, 199) = 222; }, {{319, 199, 1, 1}}},
      // The text mode's rows end in a block of 16 pixels (704..719) after 22 of 32.
      {"text: one pixel", kTextModePicture, plain, [](Frame& f) { f.At(400, 200) = 222; }, {{400, 200, 1, 1}}},
      {"text: the first pixel of the short block", kTextModePicture, plain, [](Frame& f) { f.At(704, 9) = 222; },
       {{704, 9, 1, 1}}},
      {"text: inside the short block", kTextModePicture, plain, [](Frame& f) { f.At(711, 30) = 222; }, {{711, 30, 1, 1}}},
      {"text: the last pixel of a row", kTextModePicture, plain, [](Frame& f) { f.At(719, 30) = 222; }, {{719, 30, 1, 1}}},
      {"text: a character cell of the last column", kTextModePicture, plain,
       [](Frame& f) {
         for (int y = 16; y < 32; ++y) f.At(713, y) = f.At(718, y) = 222;
       },
       {{713, 16, 6, 16}}},
      {"text: a span from a whole block into the short one", kTextModePicture, plain,
       [](Frame& f) {
         for (int x = 698; x < 709; ++x) f.At(x, 100) = 222;
       },
       {{698, 100, 11, 1}}},
      {"text: the bottom row's first pixel", kTextModePicture, plain, [](Frame& f) { f.At(0, 399) = 222; },
       {{0, 399, 1, 1}}},
      {"text: the bottom right corner", kTextModePicture, plain, [](Frame& f) { f.At(719, 399) = 222; },
       {{719, 399, 1, 1}}},
      {"text: the cursor's line in the bottom right cell", kTextModePicture, plain,
       [](Frame& f) {
         for (int x = 711; x < 720; ++x) f.At(x, 398) = f.At(x, 399) = 222;
       },
       {{711, 398, 9, 2}}},
      {"text: a colour shown by the last pixel only", kTextModePicture, [](Frame& f) { f.At(719, 399) = 251; },
       [](Frame& f) { f.palette[251] = 1; }, {{719, 399, 1, 1}}},
      {"text: a colour shown in the short block and a pixel before it", kTextModePicture,
       [](Frame& f) { f.At(715, 50) = 251; }, [](Frame& f) { f.palette[251] = 1, f.At(701, 50) = 0; },
       {{701, 50, 15, 1}}},
      // The page's picture, narrower than a block: what the canvas is given anew.
      {"page: nothing", kPage, OnePage, plain, {}},
      {"page: one pixel", kPage, OnePage, [](Frame& f) { f.At(3, 2) = 7; }, {{3, 2, 1, 1}}},
      {"page: two pixels apart", kPage, OnePage, [](Frame& f) { f.At(6, 1) = 7, f.At(2, 3) = 7; }, {{2, 1, 5, 3}}},
      {"page: the last pixel", kPage, OnePage, [](Frame& f) { f.At(7, 4) = 7; }, {{7, 4, 1, 1}}},
      {"page: a colour no pixel shows", kPage, OnePage, [](Frame& f) { f.palette[9] ^= 0x00FF0000u; }, {}},
      {"page: the colour of every pixel", kPage, OnePage, [](Frame& f) { f.palette[1] ^= 0x00FF0000u; },
       {{0, 0, 8, 5}}},
      {"page: a pixel's new index and its colour", kPage, OnePage,
       [](Frame& f) { f.At(0, 4) = 7, f.palette[7] ^= 0x00FF0000u; }, {{0, 4, 1, 1}}},
  };
  for (const Row& row : rows) {
    Frame frame(row.size);
    row.before(frame);
    FrameDamage damage;
    ASSERT_EQ(frame.ShowIn(damage).size(), 1u);  // the first frame: whole
    row.change(frame);
    EXPECT_EQ(frame.ShowIn(damage), row.areas) << row.what;
    // What was given is taken as shown.
    EXPECT_TRUE(frame.ShowIn(damage).empty()) << row.what;
  }
}

TEST(FrameDamage, AfterForgettingTheWholePictureIsChanged) {
  for (PictureSize size : {kGraphicsPicture, kTextModePicture, PictureSize{8, 6}}) {
    Frame frame(size);
    FrameDamage damage;
    frame.ShowIn(damage);
    damage.Forget();
    EXPECT_EQ(frame.ShowIn(damage), (std::vector<ScreenRect>{{0, 0, size.width, size.height}}));
    EXPECT_TRUE(frame.ShowIn(damage).empty());
  }
}

// The console shown between two graphics screens: each change of size is a whole new picture,
// whatever the pixels the two have in common.
TEST(FrameDamage, APictureOfAnotherSizeIsChangedWhole) {
  const Frame graphics(kGraphicsPicture), text(kTextModePicture), small({100, 50}), lower({720, 350});
  const Frame page(kPage), taller({8, 6});
  FrameDamage damage;
  struct Step {
    const Frame* frame;
    std::vector<ScreenRect> areas;
  };
  const Step steps[] = {{&graphics, {{0, 0, 320, 200}}}, {&graphics, {}}, {&text, {{0, 0, 720, 400}}}, {&text, {}},
                        {&graphics, {{0, 0, 320, 200}}}, {&graphics, {}}, {&small, {{0, 0, 100, 50}}},
                        {&text, {{0, 0, 720, 400}}},     {&lower, {{0, 0, 720, 350}}}, {&page, {{0, 0, 8, 5}}},
                        {&page, {}},                     {&taller, {{0, 0, 8, 6}}},    {&taller, {}},
                        {&text, {{0, 0, 720, 400}}},     {&text, {}}};
  int n = 0;
  for (const Step& step : steps) EXPECT_EQ(step.frame->ShowIn(damage), step.areas) << "step " << n++;
  Frame changed = text;
  changed.At(719, 399) = 222;
  EXPECT_EQ(changed.ShowIn(damage), (std::vector<ScreenRect>{{719, 399, 1, 1}})) << "after the size changes back";
}

// Random frames of every kind of change: each pixel whose index or colour changed lies in an
// area, the areas stay within the picture and their number within the limit. The widths: whole
// blocks, blocks and a short one (the text mode), and a picture narrower than a block.
TEST(FrameDamage, EveryChangedPixelLiesInAnArea) {
  for (PictureSize size : {kGraphicsPicture, kTextModePicture, PictureSize{100, 37}, PictureSize{7, 3}}) {
    std::mt19937 random(3);
    Frame frame(size);
    FrameDamage damage;
    frame.ShowIn(damage);
    const auto width = static_cast<std::uint32_t>(size.width), height = static_cast<std::uint32_t>(size.height);
    for (int round = 0; round < 300; ++round) {
      const Frame before = frame;
      const int pixels = static_cast<int>(random() % 60), colours = static_cast<int>(random() % 4);
      for (int i = 0; i < pixels; ++i) {
        int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
        // A third of the changes go to the last 20 columns, a fifth to the last row: where blocks end.
        if (random() % 3 == 0) x = size.width - 1 - static_cast<int>(random() % std::min(width, 20u));
        if (random() % 5 == 0) y = size.height - 1;
        frame.At(x, y) = static_cast<std::uint8_t>(random());
      }
      for (int i = 0; i < colours; ++i) frame.palette[random() % 256] = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
      const std::vector<ScreenRect> areas = frame.ShowIn(damage);
      ASSERT_LE(areas.size(), FrameDamage::kMostAreas);
      for (const ScreenRect& a : areas) {
        ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.width > 0 && a.height > 0 && a.x + a.width <= size.width &&
                    a.y + a.height <= size.height)
            << size.width << "x" << size.height << ", round " << round;
      }
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          const auto i = static_cast<std::size_t>(y * size.width + x);
          const bool same = before.picture[i] == frame.picture[i];
          if (same && before.palette[before.picture[i]] == frame.palette[frame.picture[i]]) continue;
          bool held = false;
          for (const ScreenRect& a : areas) held = held || Holds(a, x, y);
          ASSERT_TRUE(held) << size.width << "x" << size.height << ", round " << round << ": (" << x << ", " << y << ")";
        }
      }
    }
  }
}

// The exit wipe's diagonal lines, and a snake's trail whose colours turn: the areas hold a few
// times the changed pixels, not the rectangle around them.
TEST(FrameDamage, DiagonalsAndTrailsStayNarrow) {
  Frame frame;
  FrameDamage damage;
  frame.ShowIn(damage);
  auto covered = [](const std::vector<ScreenRect>& areas) {
    long sum = 0;
    for (const ScreenRect& a : areas) sum += static_cast<long>(a.width) * a.height;
    return sum;
  };
  for (int x = 0; x < 320; ++x) frame.At(x, x * 200 / 320) = 0;
  const std::vector<ScreenRect> line = frame.ShowIn(damage);
  EXPECT_GT(line.size(), 3u);
  EXPECT_LT(covered(line), 64000 / 10);

  // An L-shaped trail in colours 230..250, then the colours turn.
  for (int i = 0; i < 100; ++i) frame.At(50 + i, 20) = static_cast<std::uint8_t>(230 + i % 21);
  for (int i = 0; i < 100; ++i) frame.At(150, 20 + i) = static_cast<std::uint8_t>(230 + i % 21);
  frame.ShowIn(damage);
  for (int i = 230; i <= 250; ++i) frame.palette[static_cast<std::size_t>(i)] += 0x010101;
  const std::vector<ScreenRect> trail = frame.ShowIn(damage);
  EXPECT_LE(covered(trail), 3000);  // the rectangle around the trail holds 10100
}

// Each destination pixel lies in the reach of the source pixels it is made of, at scales whole,
// fractional, and below one.
TEST(FrameDamage, ReachHoldsEveryDestinationPixelOfASourcePixel) {
  // The graphics, then the text mode into the first window and into the smallest.
  for (const auto& [source, destination] : {std::pair{320, 960}, {320, 1000}, {200, 613}, {200, 719}, {320, 320},
                                            {200, 150}, {720, 960}, {400, 720}, {720, 320}, {400, 240}}) {
    const int preScale = std::max(1, (destination + source - 1) / source);
    const ScaleTaps taps = SharpScaleTaps(source, destination, preScale);
    const ScaleReach reach = ReachOf(taps, source);
    ASSERT_EQ(reach.lowest.size(), static_cast<std::size_t>(source));
    for (std::size_t d = 0; d < taps.first.size(); ++d) {
      const int s = taps.first[d];
      EXPECT_TRUE(reach.lowest[static_cast<std::size_t>(s)] <= static_cast<int>(d) &&
                  static_cast<int>(d) <= reach.highest[static_cast<std::size_t>(s)])
          << source << " to " << destination << ": " << d;
      if (taps.weight[d] != 0) {
        EXPECT_TRUE(reach.lowest[static_cast<std::size_t>(s + 1)] <= static_cast<int>(d) &&
                    static_cast<int>(d) <= reach.highest[static_cast<std::size_t>(s + 1)])
            << source << " to " << destination << ": " << d << " blends in the next pixel";
      }
    }
    for (std::size_t s = 0; s + 1 < reach.lowest.size(); ++s) {
      EXPECT_LE(reach.lowest[s], reach.lowest[s + 1]);
      EXPECT_LE(reach.highest[s], reach.highest[s + 1]);
    }
  }
}

}  // namespace
}  // namespace tipsnake

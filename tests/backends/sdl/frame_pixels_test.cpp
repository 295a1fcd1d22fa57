/*
 * Checks the way from a picture of palette indices to 32-bit window pixels: converting the DAC
 * palette, blending two colours, and enlarging by repetition or by sharp scaling. The scaling
 * tests build on each other. Plain repetition is compared with the source, sharp scaling at a
 * whole factor with repetition, and at other factors with a slow per-pixel reference. Drawing a
 * part is then held against the whole picture.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "backends/sdl/frame_pixels.h"

namespace tipsnake {
namespace {

// Channels go from 0..63 to 0..255 with rounding to nearest; cutting off instead would turn 62
// into 250 rather than 251 (0xFB).
TEST(FramePixels, DacEntriesBecomeEightBitColours) {
  DacPalette dac{};
  dac[1] = DacEntry{63, 0, 32};
  dac[2] = DacEntry{1, 62, 31};
  const XrgbPalette palette = XrgbOfDac(dac);
  EXPECT_EQ(palette[0], 0x000000u);
  EXPECT_EQ(palette[1], 0xFF0082u);  // 32 * 255 / 63 = 129.5 rounds to 130
  EXPECT_EQ(palette[2], 0x04FB7Du);  // 4.05, 250.95, 125.48
}

// Weights run from 0 to 256, and both ends return one colour exactly. Halfway, 255 * 128 / 256 =
// 127.5 is cut to 0x7F.
TEST(FramePixels, BlendingMixesEachChannel) {
  EXPECT_EQ(BlendXrgb(0x102030, 0xF0E0D0, 0), 0x102030u);
  EXPECT_EQ(BlendXrgb(0x102030, 0xF0E0D0, 256), 0xF0E0D0u);
  EXPECT_EQ(BlendXrgb(0x000000, 0xFFFFFF, 128), 0x7F7F7Fu);
}

// Pixels next to each other, across or down, always differ in index and colour, so reading one
// column or row off shows up.
struct Frame {
  Frame() : picture(64000) {
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 7 + i / 320);
    for (int i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = 0x010203u * static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint8_t> picture;
  XrgbPalette palette{};
};

TEST(FramePixels, PreScalingRepeatsEachPixel) {
  Frame frame;
  // Counted in pixels, with 5 more than the drawn width, so that stepping rows by 640 would land
  // in the wrong place.
  const std::size_t pitch = 640 + 5;
  std::vector<std::uint32_t> out(pitch * 600);
  DrawPreScaled(frame.picture.data(), frame.palette, PreScale{2, 3}, out.data(), pitch);
  // Rows 0 and 2 are the first and last copies of source row 0, row 3 begins source row 1, and 599
  // is the last copy of row 199.
  for (std::size_t y : {0u, 2u, 3u, 599u}) {
    for (std::size_t x : {0u, 1u, 2u, 639u}) {
      EXPECT_EQ(out[y * pitch + x], frame.palette[frame.picture[(y / 3) * 320 + x / 2]]) << x << "," << y;
    }
  }
}

TEST(FramePixels, SharpScalingToAWholeMultipleEqualsPreScaling) {
  Frame frame;
  std::vector<std::uint32_t> sharp(640 * 400), pre(640 * 400), rows;
  DrawSharpScaled(frame.picture.data(), frame.palette, SharpScaleTaps(320, 640, 2), SharpScaleTaps(200, 400, 2),
                  sharp.data(), 640, rows);
  DrawPreScaled(frame.picture.data(), frame.palette, PreScale{2, 2}, pre.data(), 640);
  EXPECT_EQ(sharp, pre);
}

TEST(FramePixels, SharpScalingKeepsPixelInteriorsAndBlendsBordersOnly) {
  Frame frame;
  const ScreenRect destination = LetterboxOf(1000, 700);  // 933 x 700: no whole multiple
  const PreScale preScale = PreScaleFor(destination, kGraphicsPicture);
  const ScaleTaps across = SharpScaleTaps(320, destination.width, preScale.x);
  const ScaleTaps down = SharpScaleTaps(200, destination.height, preScale.y);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(destination.width * destination.height)), rows;
  DrawSharpScaled(frame.picture.data(), frame.palette, across, down, out.data(),
                  static_cast<std::size_t>(destination.width), rows);
  for (std::size_t y = 0; y < down.first.size(); y += 37) {
    for (std::size_t x = 0; x < across.first.size(); x += 41) {
      // With both weights zero the pixel comes from a single source pixel and must be its exact
      // palette colour. Borders are left to the per-pixel comparison below.
      if (across.weight[x] != 0 || down.weight[y] != 0) continue;
      EXPECT_EQ(out[y * static_cast<std::size_t>(destination.width) + x],
                frame.palette[frame.picture[down.first[y] * 320u + across.first[x]]]);
    }
  }
}

// Each window pixel worked out on its own: the source row blended across, then two such rows
// blended down where the row is a border.
std::uint32_t ReferencePixel(const Frame& frame, const ScaleTaps& across, const ScaleTaps& down, std::size_t x,
                             std::size_t y) {
  auto rowPixel = [&](std::size_t sourceRow) {
    const std::uint8_t* row = frame.picture.data() + sourceRow * 320;
    const std::uint32_t colour = frame.palette[row[across.first[x]]];
    // The right neighbour is read only for a weight other than zero, which keeps the last column
    // from reading past its row.
    return across.weight[x] == 0 ? colour : BlendXrgb(colour, frame.palette[row[across.first[x] + 1]], across.weight[x]);
  };
  // Across comes before down, and the order matters: each blend drops fractions, so the other
  // order could differ in the last bit.
  const std::uint32_t upper = rowPixel(down.first[y]);
  return down.weight[y] == 0 ? upper : BlendXrgb(upper, rowPixel(down.first[y] + 1u), down.weight[y]);
}

TEST(FramePixels, SharpScalingWholeAndInAreasEqualsEachPixelWorkedOutAlone) {
  Frame frame;
  for (std::size_t i = 0; i < frame.picture.size(); ++i) frame.picture[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  // 37 and 101 are odd, so red and green each take all 256 values, as blue does, and no two
  // entries share a colour.
  for (std::uint32_t i = 0; i < 256; ++i) frame.palette[i] = (i * 37 % 256) << 16 | (i * 101 % 256) << 8 | (255 - i);
  // Window sizes: 3x across and 3.6 down (the first window), fractional both ways, and a whole 2x.
  for (const auto& [windowWidth, windowHeight] : {std::pair{960, 720}, {1000, 700}, {641, 481}, {1920, 1080}, {640, 400}}) {
    const ScreenRect destination = LetterboxOf(windowWidth, windowHeight);
    const PreScale preScale = PreScaleFor(destination, kGraphicsPicture);
    const ScaleTaps across = SharpScaleTaps(320, destination.width, preScale.x);
    const ScaleTaps down = SharpScaleTaps(200, destination.height, preScale.y);
    const auto width = static_cast<std::size_t>(destination.width), height = static_cast<std::size_t>(destination.height);
    std::vector<std::uint32_t> whole(width * height), rows;
    DrawSharpScaled(frame.picture.data(), frame.palette, across, down, whole.data(), width, rows);
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        ASSERT_EQ(whole[y * width + x], ReferencePixel(frame, across, down, x, y))
            << windowWidth << "x" << windowHeight << " at " << x << "," << y;
      }
    }
    // Areas starting on every kind of row (a repeat, a border) draw what the whole picture has there.
    for (int top = 0; top < 9; ++top) {
      // For a 960 x 720 destination, top = 3 gives x = 21 % 5 = 1, y = 3, width 323 and height
      // 180. Coordinates count from the corner of the scaled picture, not of the window.
      const ScreenRect area{top * 7 % 5, top, destination.width / 3 + top, destination.height / 4};
      // The filler has a top byte that no palette colour here has, so an untouched pixel cannot
      // pass for a drawn one.
      std::vector<std::uint32_t> part(width * height, 0xDEADBEEFu);
      // The scratch rows still hold what the previous drawing left, so the result must not depend
      // on their contents.
      DrawSharpScaledRect(frame.picture.data(), frame.palette, across, down, part.data(), width, rows, area);
      for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
          // Inside, the part must match the whole picture exactly; outside, the filler must
          // survive, which catches any write beyond the area.
          const bool inside = static_cast<int>(x) >= area.x && static_cast<int>(x) < area.x + area.width &&
                              static_cast<int>(y) >= area.y && static_cast<int>(y) < area.y + area.height;
          ASSERT_EQ(part[y * width + x], inside ? whole[y * width + x] : 0xDEADBEEFu)
              << windowWidth << "x" << windowHeight << " area from row " << top << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tipsnake

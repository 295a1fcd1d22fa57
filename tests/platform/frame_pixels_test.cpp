/*
 * Checks the steps that turn a 320 x 200 picture of palette indices into 32-bit pixels: converting
 * the DAC, blending two colours, and scaling by whole factors or to any size. The sharp scaler is
 * held against the plain one where both must agree, and against the source pixels where no
 * blending takes place.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/frame_pixels.h"

namespace tipsnake {
namespace {

TEST(FramePixels, DacEntriesBecomeEightBitColours) {
  DacPalette dac{};
  dac[1] = DacEntry{63, 0, 32};
  dac[2] = DacEntry{1, 62, 31};
  const XrgbPalette palette = XrgbOfDac(dac);
  EXPECT_EQ(palette[0], 0x000000u);
  EXPECT_EQ(palette[1], 0xFF0082u);  // 32 * 255 / 63 = 129.5 rounds to 130
  EXPECT_EQ(palette[2], 0x04FB7Du);  // 4.05, 250.95, 125.48
}

TEST(FramePixels, BlendingMixesEachChannel) {
  EXPECT_EQ(BlendXrgb(0x102030, 0xF0E0D0, 0), 0x102030u);
  EXPECT_EQ(BlendXrgb(0x102030, 0xF0E0D0, 256), 0xF0E0D0u);
  // A weight of 128 out of 256 gives 127.5, which is cut to 127, or 0x7F.
  EXPECT_EQ(BlendXrgb(0x000000, 0xFFFFFF, 128), 0x7F7F7Fu);
}

struct Frame {
  Frame() : picture(64000) {
    // The column pattern plus the row number makes swapped or shifted coordinates show up; the
    // largest value, 6 + 199, still fits a byte.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 7 + i / 320);
    for (int i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = 0x010203u * static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint8_t> picture;
  XrgbPalette palette{};
};

TEST(FramePixels, PreScalingRepeatsEachPixel) {
  Frame frame;
  // The pitch is wider than the 640 pixels of a row, so code that steps by the width would miss
  // its place.
  const std::size_t pitch = 640 + 5;
  std::vector<std::uint32_t> out(pitch * 600);
  DrawPreScaled(frame.picture.data(), frame.palette, PreScale{2, 3}, out.data(), pitch);
  // Rows 0 and 2 come from source row 0, row 3 starts source row 1, and 599 is the last row of
  // 199.
  for (std::size_t y : {0u, 2u, 3u, 599u}) {
    for (std::size_t x : {0u, 1u, 2u, 639u}) {
      EXPECT_EQ(out[y * pitch + x], frame.palette[frame.picture[(y / 3) * 320 + x / 2]]) << x << "," << y;
    }
  }
}

TEST(FramePixels, SharpScalingToAWholeMultipleEqualsPreScaling) {
  Frame frame;
  std::vector<std::uint32_t> sharp(640 * 400), pre(640 * 400), rows;
  // At exactly twice the size no output pixel straddles two source pixels, so nothing is blended.
  DrawSharpScaled(frame.picture.data(), frame.palette, SharpScaleTaps(320, 640, 2), SharpScaleTaps(200, 400, 2),
                  sharp.data(), 640, rows);
  DrawPreScaled(frame.picture.data(), frame.palette, PreScale{2, 2}, pre.data(), 640);
  EXPECT_EQ(sharp, pre);
}

TEST(FramePixels, SharpScalingKeepsPixelInteriorsAndBlendsBordersOnly) {
  Frame frame;
  const ScreenRect destination = LetterboxOf(1000, 700);  // 933 x 700: no whole multiple
  const PreScale preScale = PreScaleFor(destination);
  const ScaleTaps across = SharpScaleTaps(320, destination.width, preScale.x);
  const ScaleTaps down = SharpScaleTaps(200, destination.height, preScale.y);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(destination.width * destination.height)), rows;
  DrawSharpScaled(frame.picture.data(), frame.palette, across, down, out.data(),
                  static_cast<std::size_t>(destination.width), rows);
  for (std::size_t y = 0; y < down.first.size(); y += 37) {
    for (std::size_t x = 0; x < across.first.size(); x += 41) {
      // A weight of zero in both directions means that a single source pixel decides the colour;
      // blended borders are skipped.
      if (across.weight[x] != 0 || down.weight[y] != 0) continue;
      EXPECT_EQ(out[y * static_cast<std::size_t>(destination.width) + x],
                frame.palette[frame.picture[down.first[y] * 320u + across.first[x]]]);
    }
  }
}

}  // namespace
}  // namespace tipsnake

/*
 * Checks, pixel by pixel, how DAC entries become colours, how two colours blend and how a paletted
 * picture is enlarged, by whole pixels or sharply to a free size. Frame supplies the picture and
 * its palette. The sharp tests work in a chain: LetterboxOf gives the destination, PreScaleFor
 * takes that, SharpScaleTaps takes the pre-scale, and the draw takes the taps. Expected pixels
 * come from Frame::ColourAt, from the other scaler or from ReferencePixel, and buffers filled with
 * 0xDEADBEEF show writes outside the area asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monitor/frame_pixels.h"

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
  // The same colours in the canvas's byte order, opaque.
  const PixelPalette canvas = PaletteOfDac(dac, kRgbaOrder);
  // From the low byte up these are red, green, blue and alpha: entry 1 has 0xFF, 0x00, 0x82 and
  // then 0xFF for opaque. Black is therefore not zero here, as it is in the XRGB palette.
  EXPECT_EQ(canvas[0], 0xFF000000u);
  EXPECT_EQ(canvas[1], 0xFF8200FFu);
  EXPECT_EQ(canvas[2], 0xFF7DFB04u);
}

// The weight runs from 0 to 256, both ends included, so 256 gives the second colour exactly. At
// 128 a channel is 255 * 128 / 256 = 127.5, which is cut to 0x7F and not rounded up.
TEST(FramePixels, BlendingMixesEachChannel) {
  EXPECT_EQ(BlendXrgb(0x102030, 0xF0E0D0, 0), 0x102030u);
  EXPECT_EQ(BlendXrgb(0x102030, 0xF0E0D0, 256), 0xF0E0D0u);
  EXPECT_EQ(BlendXrgb(0x000000, 0xFFFFFF, 128), 0x7F7F7Fu);
}

// A picture of either size whose neighbouring pixels differ, in colours that differ per channel.
struct Frame {
  explicit Frame(PictureSize pictureSize = kGraphicsPicture)
      : size(pictureSize), picture(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) {
    const auto width = static_cast<std::size_t>(size.width);
    // Along a row the value steps up by 1, or drops by 6 where i % 7 starts over, so a sideways
    // shift by one pixel shows. In the text mode the sum reaches 6 + 399 = 405, and the cast keeps
    // its low eight bits.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 7 + i / width);
    for (int i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = 0x010203u * static_cast<std::uint32_t>(i);
  }
  std::uint32_t ColourAt(std::size_t x, std::size_t y) const {
    return palette[picture[y * static_cast<std::size_t>(size.width) + x]];
  }
  // Has to stand before picture: members are initialised in the order they are declared, and
  // picture's length is worked out from size.
  PictureSize size;
  std::vector<std::uint8_t> picture;
  XrgbPalette palette{};
};

std::string NameOf(PictureSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

TEST(FramePixels, PreScalingRepeatsEachPixel) {
  struct Case {
    PictureSize picture;
    PreScale preScale;
  };
  // 7 across has no loop of its own.
  for (const Case& c : {Case{kGraphicsPicture, {2, 3}}, Case{kGraphicsPicture, {7, 1}}, Case{kTextModePicture, {2, 2}},
                        Case{kTextModePicture, {1, 2}}, Case{kTextModePicture, {3, 1}}}) {
    const Frame frame(c.picture);
    const auto width = static_cast<std::size_t>(c.picture.width * c.preScale.x);
    const auto height = static_cast<std::size_t>(c.picture.height * c.preScale.y);
    // Rows lie five pixels further apart than they are wide, so a draw that steps by the width
    // instead of the pitch misplaces the second row.
    const std::size_t pitch = width + 5;
    std::vector<std::uint32_t> out(pitch * height, 0xDEADBEEFu);
    DrawPreScaled(frame.picture.data(), c.picture, frame.palette, c.preScale, out.data(), pitch);
    const auto across = static_cast<std::size_t>(c.preScale.x), down = static_cast<std::size_t>(c.preScale.y);
    for (std::size_t y : {std::size_t{0}, down - 1, down, height - 1}) {
      // The samples sit on both sides of the first block's edge and at the far end. For {2, 3} the
      // columns are 0, 1, 2, 321 and 639, and 321 / 2 picks picture column 160.
      for (std::size_t x : {std::size_t{0}, across - 1, across, width / 2 + 1, width - 1}) {
        EXPECT_EQ(out[y * pitch + x], frame.ColourAt(x / across, y / down))
            << NameOf(c.picture) << " by " << c.preScale.x << "x" << c.preScale.y << " at " << x << "," << y;
      }
      EXPECT_EQ(out[y * pitch + width], 0xDEADBEEFu) << NameOf(c.picture) << ": past the row's end, row " << y;
    }
  }
}

// An area drawn alone, into the texture at its pre-scaled corner, is what the whole picture has
// there; an area reaching past the picture's edge is cut by it.
TEST(FramePixels, PreScalingAnAreaDrawsWhatTheWholePictureHasThere) {
  struct Case {
    PictureSize picture;
    PreScale preScale;
    ScreenRect area;
  };
  for (const Case& c : {Case{kGraphicsPicture, {3, 4}, {17, 42, 30, 5}}, Case{kGraphicsPicture, {2, 3}, {300, 190, 40, 20}},
                        Case{kTextModePicture, {2, 2}, {700, 10, 20, 16}},
                        Case{kTextModePicture, {2, 2}, {711, 384, 30, 30}},
                        Case{kTextModePicture, {1, 2}, {0, 399, 720, 1}}}) {
    const Frame frame(c.picture);
    const auto width = static_cast<std::size_t>(c.picture.width * c.preScale.x);
    const auto height = static_cast<std::size_t>(c.picture.height * c.preScale.y);
    std::vector<std::uint32_t> whole(width * height), part(width * height, 0xDEADBEEFu);
    DrawPreScaled(frame.picture.data(), c.picture, frame.palette, c.preScale, whole.data(), width);
    // The area is in picture pixels, and this is its corner as an offset into the texture: {17,
    // 42} with {3, 4} gives 42 * 4 rows of 960 plus 17 * 3, or 161331. The pitch passed below
    // stays that of the whole texture.
    const std::size_t corner = static_cast<std::size_t>(c.area.y * c.preScale.y) * width +
                               static_cast<std::size_t>(c.area.x * c.preScale.x);
    DrawPreScaledRect(frame.picture.data(), c.picture, frame.palette, c.preScale, c.area, part.data() + corner, width);
    // Cut in picture pixels before scaling: an area from 300 with width 40 ends at 320 and not at
    // 340, so its right edge in the texture is 320 * 2 = 640.
    const int right = std::min(c.area.x + c.area.width, c.picture.width) * c.preScale.x;
    const int bottom = std::min(c.area.y + c.area.height, c.picture.height) * c.preScale.y;
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        const bool inside = static_cast<int>(x) >= c.area.x * c.preScale.x && static_cast<int>(x) < right &&
                            static_cast<int>(y) >= c.area.y * c.preScale.y && static_cast<int>(y) < bottom;
        ASSERT_EQ(part[y * width + x], inside ? whole[y * width + x] : 0xDEADBEEFu)
            << NameOf(c.picture) << " area at " << c.area.x << "," << c.area.y << ": " << x << "," << y;
      }
    }
  }
}

// At a whole multiple no destination pixel straddles two picture pixels, so nothing is blended and
// both scalers have to agree on the entire buffer.
TEST(FramePixels, SharpScalingToAWholeMultipleEqualsPreScaling) {
  struct Case {
    PictureSize picture;
    int multiple;
  };
  for (const Case& c : {Case{kGraphicsPicture, 2}, Case{kTextModePicture, 1}, Case{kTextModePicture, 2}}) {
    const Frame frame(c.picture);
    const auto width = static_cast<std::size_t>(c.picture.width * c.multiple);
    const auto height = static_cast<std::size_t>(c.picture.height * c.multiple);
    std::vector<std::uint32_t> sharp(width * height), pre(width * height), rows;
    DrawSharpScaled(frame.picture.data(), c.picture, frame.palette,
                    SharpScaleTaps(c.picture.width, static_cast<int>(width), c.multiple),
                    SharpScaleTaps(c.picture.height, static_cast<int>(height), c.multiple), sharp.data(), width, rows);
    DrawPreScaled(frame.picture.data(), c.picture, frame.palette, PreScale{c.multiple, c.multiple}, pre.data(), width);
    EXPECT_EQ(sharp, pre) << NameOf(c.picture) << " by " << c.multiple;
  }
}

TEST(FramePixels, SharpScalingKeepsPixelInteriorsAndBlendsBordersOnly) {
  struct Case {
    PictureSize picture;
    int windowWidth, windowHeight;
  };
  // 933 x 700 is no whole multiple of either; 960 x 720 is 1.33 by 1.8 times the text mode.
  for (const Case& c : {Case{kGraphicsPicture, 1000, 700}, Case{kTextModePicture, 1000, 700},
                        Case{kTextModePicture, 960, 720}}) {
    const Frame frame(c.picture);
    const ScreenRect destination = LetterboxOf(c.windowWidth, c.windowHeight);
    const PreScale preScale = PreScaleFor(destination, c.picture);
    const ScaleTaps across = SharpScaleTaps(c.picture.width, destination.width, preScale.x);
    const ScaleTaps down = SharpScaleTaps(c.picture.height, destination.height, preScale.y);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(destination.width * destination.height)), rows;
    DrawSharpScaled(frame.picture.data(), c.picture, frame.palette, across, down, out.data(),
                    static_cast<std::size_t>(destination.width), rows);
    // Counts the samples compared, since blended ones are skipped. Without the check after the
    // loops, taps that blended everywhere would pass with nothing compared. A 933 x 700 picture
    // gives 19 rows of 23 samples.
    int unblended = 0;
    for (std::size_t y = 0; y < down.first.size(); y += 37) {
      for (std::size_t x = 0; x < across.first.size(); x += 41) {
        if (across.weight[x] != 0 || down.weight[y] != 0) continue;
        ++unblended;
        EXPECT_EQ(out[y * static_cast<std::size_t>(destination.width) + x], frame.ColourAt(across.first[x], down.first[y]))
            << NameOf(c.picture) << " into " << c.windowWidth << "x" << c.windowHeight << " at " << x << "," << y;
      }
    }
    EXPECT_GT(unblended, 100) << NameOf(c.picture) << " into " << c.windowWidth << "x" << c.windowHeight;
  }
}

// Each window pixel worked out on its own: the source row blended across, then two such rows
// blended down where the row is a border.
std::uint32_t ReferencePixel(const Frame& frame, const ScaleTaps& across, const ScaleTaps& down, std::size_t x,
                             std::size_t y) {
  auto rowPixel = [&](std::size_t sourceRow) {
    const std::uint32_t colour = frame.ColourAt(across.first[x], sourceRow);
    // Returns before touching first + 1, which does not exist when the pixel is taken from the
    // last picture column.
    if (across.weight[x] == 0) return colour;
    return BlendXrgb(colour, frame.ColourAt(across.first[x] + 1u, sourceRow), across.weight[x]);
  };
  const std::uint32_t upper = rowPixel(down.first[y]);
  // The order, across and then down, matters: BlendXrgb cuts off fractions, so blending down first
  // could give a slightly different colour, and the test below compares exactly.
  return down.weight[y] == 0 ? upper : BlendXrgb(upper, rowPixel(down.first[y] + 1u), down.weight[y]);
}

TEST(FramePixels, SharpScalingWholeAndInAreasEqualsEachPixelWorkedOutAlone) {
  struct Case {
    PictureSize picture;
    ScreenRect destination;
  };
  // The graphics: 3x across and 3.6 down (the first window), fractional both ways, and a whole 2x.
  // The text mode: 1.33 by 1.8 (the first window), smaller than the picture both ways (the
  // smallest window), odd sizes, a whole 2x across, and 1x across with a pre-scale down.
  // Strips of a few rows: 6.25 and 9.4 times across, so runs of 6 and of 9 pixels.
  for (const Case& c : {Case{kGraphicsPicture, LetterboxOf(960, 720)}, Case{kGraphicsPicture, LetterboxOf(1000, 700)},
                        Case{kGraphicsPicture, LetterboxOf(641, 481)}, Case{kGraphicsPicture, LetterboxOf(1920, 1080)},
                        Case{kGraphicsPicture, LetterboxOf(640, 400)}, Case{kTextModePicture, LetterboxOf(960, 720)},
                        Case{kTextModePicture, LetterboxOf(320, 240)}, Case{kTextModePicture, LetterboxOf(641, 481)},
                        Case{kTextModePicture, LetterboxOf(1440, 1080)}, Case{kTextModePicture, LetterboxOf(720, 540)},
                        Case{{320, 3}, {0, 0, 2000, 7}}, Case{{320, 2}, {0, 0, 3000, 5}}}) {
    Frame frame(c.picture);
    for (std::size_t i = 0; i < frame.picture.size(); ++i) {
      // Scattered values replace the regular pattern, so a run copied from the wrong place is
      // unlikely to match by chance. The cast keeps bits 13 to 20 of the product; i = 1 gives 187.
      frame.picture[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    }
    // 37 and 101 are odd, so multiplying by them modulo 256 sends the 256 indices to 256 different
    // values. Index 1 is 0x2565FE.
    for (std::uint32_t i = 0; i < 256; ++i) frame.palette[i] = (i * 37 % 256) << 16 | (i * 101 % 256) << 8 | (255 - i);
    // The buffers hold the picture without the bars beside it, so the letterbox's offset is
    // dropped: {240, 0, 1440, 1080} becomes {0, 0, 1440, 1080}.
    const ScreenRect destination{0, 0, c.destination.width, c.destination.height};
    const std::string what =
        NameOf(c.picture) + " into " + std::to_string(destination.width) + "x" + std::to_string(destination.height);
    const PreScale preScale = PreScaleFor(destination, c.picture);
    const ScaleTaps across = SharpScaleTaps(c.picture.width, destination.width, preScale.x);
    const ScaleTaps down = SharpScaleTaps(c.picture.height, destination.height, preScale.y);
    const auto width = static_cast<std::size_t>(destination.width), height = static_cast<std::size_t>(destination.height);
    std::vector<std::uint32_t> whole(width * height), rows;
    DrawSharpScaled(frame.picture.data(), c.picture, frame.palette, across, down, whole.data(), width, rows);
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        ASSERT_EQ(whole[y * width + x], ReferencePixel(frame, across, down, x, y)) << what << " at " << x << "," << y;
      }
    }
    // Areas starting on every kind of row (a repeat, a border) draw what the whole picture has
    // there; the last ones reach the right and bottom edges.
    for (int top = 0; top < 9; ++top) {
      // Used by the last two areas. With a height of 720 and top 7 this is row 697; in the strips
      // of 7 and 5 rows it is held at 0.
      const int bottom = std::max(destination.height - 30 + top, 0);
      // The first seven areas start at columns 0 to 4 and step down a row at a time, held to the
      // last row of a short strip. The other two are 47 and 48 wide and end exactly at the right
      // edge, so a destination has to be at least 48 wide.
      const ScreenRect area =
          top < 7 ? ScreenRect{top * 7 % 5, std::min(top, destination.height - 1), destination.width / 3 + top,
                               std::max(destination.height / 4, 1)}
                  : ScreenRect{destination.width - 40 - top, bottom, 40 + top, destination.height - bottom};
      std::vector<std::uint32_t> part(width * height, 0xDEADBEEFu);
      // Unlike DrawPreScaledRect above, this takes the start of the whole output, with the area in
      // destination pixels. rows is the vector the earlier draws used, so nothing left in it may
      // show in the result.
      DrawSharpScaledRect(frame.picture.data(), c.picture, frame.palette, across, down, part.data(), width, rows, area);
      for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
          const bool inside = static_cast<int>(x) >= area.x && static_cast<int>(x) < area.x + area.width &&
                              static_cast<int>(y) >= area.y && static_cast<int>(y) < area.y + area.height;
          ASSERT_EQ(part[y * width + x], inside ? whole[y * width + x] : 0xDEADBEEFu)
              << what << " area from row " << area.y << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tipsnake

#pragma once
#include <cstdint>
#include <vector>

#include "monitor/screen_rect.h"

namespace tipsnake {

// The layout of the picture in a window, without the window: the picture's place (see
// scale_modes.h for how each scaling mode chooses it) and the sharp scaling to it.

// The size of a picture the window shows, in VGA pixels: the 320 by 200 of mode 0x13, or the
// 720 by 400 of the 80 by 25 text mode (9 by 16 pixels a character), or any size up to that.
struct PictureSize {
  int width = 320, height = 200;
  bool operator==(const PictureSize&) const = default;
};
inline constexpr PictureSize kGraphicsPicture{320, 200}, kTextModePicture{720, 400};

// The smallest window the game keeps (a resize stops there), and the largest side one may be
// asked for.
inline constexpr int kSmallestWindowWidth = 320, kSmallestWindowHeight = 240;
inline constexpr int kLargestWindowSide = 16384;

// The largest rectangle of `across`:`down` in a window of the given size, centred; its sides
// rounded to the nearest pixel and at least 1. Empty when the window or the shape is.
ScreenRect LargestOfShape(int windowWidth, int windowHeight, long across, long down);
// The largest whole multiple of width by height that fits, centred; empty when not even one does.
ScreenRect LargestMultipleOf(int windowWidth, int windowHeight, int width, int height);

// Where the picture goes in a window of the given size: the largest 4:3 rectangle, centred, black
// bars beside it. A VGA monitor shows every mode in 4:3: the 320 by 200 pixels 1.2 times as tall
// as wide, the text mode's 720 by 400 1.35 times.
ScreenRect LetterboxOf(int windowWidth, int windowHeight);

// The whole-number enlargement, per axis, to which a picture of `size` is first scaled without
// filtering, so the final smooth scaling to `destination` only blurs the pixels' edges. 1 where
// the destination is smaller than the picture.
struct PreScale {
  int x = 1, y = 1;
  bool operator==(const PreScale&) const = default;
};
PreScale PreScaleFor(const ScreenRect& destination, PictureSize size);

// For each pixel along one axis of the destination: the source pixel it starts from and how much
// (0..256) of the next source pixel is blended in. This is the result of filtering the pixel-
// doubled picture linearly, so pixels stay sharp and only their borders are smoothed.
// The same as runs: `copies` destination pixels of one source pixel, or (copies 1 and a weight)
// one pixel blended with the next source pixel. Walking runs instead of pixels keeps the inner
// loop to one palette look-up per source pixel.
struct ScaleRun {
  std::uint16_t source = 0;
  std::uint16_t copies = 0;
  std::uint16_t weight = 0;
};
struct ScaleTaps {
  std::vector<std::uint16_t> first;
  std::vector<std::uint16_t> weight;
  std::vector<ScaleRun> runs;
  // When every source pixel becomes the same whole number of destination pixels: that number.
  int uniformCopies = 0;
  // Where runs are short (a destination pixel or two to a source pixel, as with the text mode in
  // the first window or in a window smaller than its picture): the weight of each byte of the
  // destination's 32-bit pixels, so a row can be drawn pixel by pixel, blended byte by byte.
  // Empty otherwise.
  std::vector<std::uint16_t> byteWeights;
  // Each blended destination pixel's next pixel starts at the source pixel it blends in (true
  // wherever the pre-scale is 2 or more).
  bool nextStartsAtBlended = false;
};
ScaleTaps SharpScaleTaps(int sourceSize, int destinationSize, int preScale);

}  // namespace tipsnake

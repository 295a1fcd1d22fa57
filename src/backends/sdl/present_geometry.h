#pragma once
#include <cstdint>
#include <vector>

namespace tipsnake {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Where the picture goes in a window of the given size: the largest 4:3 rectangle (a VGA
// monitor shows the 320 by 200 pixels 1.2 times as tall as wide), centred, black bars beside it.
ScreenRect LetterboxOf(int windowWidth, int windowHeight);

// The whole-number enlargement, per axis, to which the picture is first scaled without
// filtering, so the final smooth scaling to `destination` only blurs the pixels' edges.
struct PreScale {
  int x = 1, y = 1;
  bool operator==(const PreScale&) const = default;
};
PreScale PreScaleFor(const ScreenRect& destination);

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
};
ScaleTaps SharpScaleTaps(int sourceSize, int destinationSize, int preScale);

}  // namespace tipsnake

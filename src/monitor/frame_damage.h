#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/dac_colours.h"
#include "monitor/present_geometry.h"

namespace tipsnake {

// Which parts of the picture look different from what the window or the page shows, so a
// present draws and uploads only those: a game tick changes the head's and the tail's pixels and the colours of the
// trail, the menu rotates the colours of its glasses, the exit wipe draws one line, the console
// writes a few characters. A pixel looks different when its palette index changed or when the
// colour its index names did.
class FrameDamage {
 public:
  // Update gives at most this many areas.
  static constexpr std::size_t kMostAreas = 48;

  // Compares the frame (a picture of `size`, its indexes' colours in `palette`, in whatever pixel
  // order the screen takes) with the one shown and takes it as the one shown.
  // Gives the changed areas (picture pixels, a few rectangles that together hold every changed
  // pixel; empty when nothing visible changed). At first, after Forget and when the picture has
  // another size than the one shown, it gives the whole picture.
  const std::vector<ScreenRect>& Update(const std::uint8_t* picture, PictureSize size, const PixelPalette& palette);
  // Nothing is known to be shown (a new layout, or a present that drew nothing).
  void Forget() { known_ = false; }

 private:
  using ColourSet = std::array<std::uint64_t, 4>;  // a set of the 256 colours, a bit each
  // Rows are looked at in blocks of kBlock pixels; the last block of a row is shorter when the
  // width is no multiple of it (720 is 22 blocks and 16 pixels).
  static constexpr std::size_t kBlock = 32;

  void StartAnew(const std::uint8_t* picture, PictureSize size, const PixelPalette& palette);

  bool known_ = false;
  PictureSize size_{0, 0};
  std::size_t blocks_ = 0;  // of a row
  std::vector<std::uint8_t> shownPicture_;
  PixelPalette shownPalette_{};
  // Which of the 256 colours each picture row, and each block of it (blocks_ to a row), uses: a
  // changed colour is looked for only where it is shown.
  std::vector<ColourSet> coloursOfRow_, coloursOfBlock_;
  // For the row being gone through: which of its blocks have other pixels than the ones shown,
  // and which look different (those, and the blocks that show a changed colour).
  std::vector<std::uint8_t> blockDiffers_, blockMarked_;
  std::vector<ScreenRect> areas_;
};

// How far each source pixel reaches on one axis of the destination after the sharp scaling
// (SharpScaleTaps): destination pixels lowest[s]..highest[s] take some of source pixel s, through
// their own tap or by being blended with it.
struct ScaleReach {
  std::vector<int> lowest, highest;
};
ScaleReach ReachOf(const ScaleTaps& taps, int sourceSize);

// The destination pixels (relative to the scaled picture's corner) that show anything of the
// picture area.
ScreenRect DestinationOf(const ScreenRect& area, const ScaleReach& across, const ScaleReach& down);

}  // namespace tipsnake

#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/sdl/frame_pixels.h"
#include "backends/sdl/present_geometry.h"

namespace tipsnake {

// Which parts of the 320 by 200 picture look different from what the window shows, so a present
// draws and uploads only those: a game tick changes the head's and the tail's pixels and the
// colours of the trail, the menu rotates the colours of its glasses, the exit wipe draws one line.
// A pixel looks different when its palette index changed or when the colour its index names did.
class FrameDamage {
 public:
  // Update gives at most this many areas.
  static constexpr std::size_t kMostAreas = 48;

  // Compares the frame with the one shown and takes it as the one shown. Gives the changed areas
  // (picture pixels, a few rectangles that together hold every changed pixel; empty when nothing
  // visible changed). After Forget (and at first) it gives the whole picture.
  const std::vector<ScreenRect>& Update(const std::uint8_t* picture, const XrgbPalette& palette);
  // Nothing is known to be shown (a new layout, or a present that drew nothing).
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  std::vector<std::uint8_t> shownPicture_ = std::vector<std::uint8_t>(kPictureWidth * kPictureHeight);
  XrgbPalette shownPalette_{};
  // Which of the 256 colours each picture row, and each block of kBlock pixels of it, uses, as
  // 256-bit sets: a changed colour is looked for only where it is shown.
  static constexpr std::size_t kBlock = 32, kBlocks = kPictureWidth / kBlock;
  std::array<std::array<std::uint64_t, 4>, kPictureHeight> coloursOfRow_{};
  std::array<std::array<std::array<std::uint64_t, 4>, kBlocks>, kPictureHeight> coloursOfBlock_{};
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

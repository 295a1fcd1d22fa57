#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace tipsnake {

// A picture's colours as the canvas takes them: 256 entries of red, green, blue and alpha bytes
// in memory order (little-endian 0xAABBGGRR).
using RgbaColours = std::array<std::uint32_t, 256>;

struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PictureArea&) const = default;
};

// Which part of the picture looks different from what the canvas shows, so the page converts and
// uploads only that: a game tick changes the snake's head and tail, the console a few characters.
// A pixel looks different when its palette index changed or when the colour its index names did
// (the menu's rotating colours).
class WebPictureDamage {
 public:
  // Compares the picture (width * height palette indexes, row by row) in `colours` with the one
  // shown and takes it as the one shown. Gives the smallest rectangle holding every pixel that
  // looks different; empty when none does. The whole picture at first, after Forget and when the
  // size is another than the one shown.
  PictureArea Update(const std::uint8_t* picture, int width, int height, const RgbaColours& colours);
  // Nothing is known to be shown (a new video mode).
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> shown_;
  RgbaColours shownColours_{};
};

}  // namespace tipsnake

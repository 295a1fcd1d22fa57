#include <cmath>

#include "picture_helpers.h"
#include "pictures.h"

namespace tipsnake::kit {

namespace {

// One frame of the zoom: each source pixel becomes a block, spaced by w/12 and h/19, rounded
// half away from zero as the game rounds.
void ZoomInto(Canvas& frame, const Bytes& sprite, int w, int h) {
  const double sx = w / 12.0, sy = h / 19.0;
  const long ex = std::lround(sx), ey = std::lround(sy);
  double x = 1.0, y = 1.0;
  int column = 1;
  for (std::uint8_t c : sprite) {
    const long px = std::lround(x), py = std::lround(y);
    if (c != kSpriteTransparentByte)
      for (long r = 0; r <= ey; ++r)
        for (long q = 0; q <= ex; ++q)
          if (px + q < kScreenWidth && py + r < kScreenHeight) frame.Set(static_cast<int>(px + q), static_cast<int>(py + r), c);
    x += sx;
    if (++column > 24) {
      y += sy;
      x = 1.0;
      column = 1;
    }
  }
}

}  // namespace

Canvas LastExitZoomFrame(const Bytes& bigStein) {
  Canvas frame = Canvas::Screen(0), shown = Canvas::Screen(0);
  for (int w = 5, h = 6; h <= 125; w += 2, h += 2) {
    ZoomInto(frame, bigStein, w, h);
    shown = frame;
    std::fill(frame.pixels().begin(), frame.pixels().begin() + 54000, 0);  // only the zoom area is cleared
  }
  return shown;
}

Picture BuildExitPicture(const SpriteBlocks& /*sprites*/) {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

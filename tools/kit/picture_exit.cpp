#include <algorithm>
#include <cmath>
#include <numbers>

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

// The palette block is never loaded by the game: it holds the exit screen's colours with the
// see-through colours shown in a dark teal, so an image editor tells them apart.
ColourTable ExitPictureColours() {
  ColourTable colours = ExitScreenPalette();
  colours[0] = {0, 12, 12};
  colours[254] = {0, 20, 20};
  return colours;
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

// Picture 6, the exit picture, dissolved over the zoomed big stein. It is shown with the
// game palette and entries 1..5 changed (violet, purple, pink, magenta, white), every other
// entry black, so it is drawn in those colours only. Where the stein lies it is see-through
// (254); around it glows a neon halo, behind it a starburst of blue rays; "Cheers" stands in
// chrome letters beside it and the thanks below.
Picture BuildExitPicture(const SpriteBlocks& sprites) {
  constexpr std::uint8_t kSeeThrough = 254, kViolet = 1, kPurple = 29, kMagenta = 4, kWhite = 5, kYellow = 24;
  constexpr std::uint8_t kRayLight = 11, kRayDark = 10, kBlack = 0;  // 0 shows the black of the zoom frame
  const Canvas zoom = LastExitZoomFrame(sprites[4]);
  Mask stein = Mask::Empty(kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (zoom.At(x, y) != 0) stein.Set(x, y);
  Canvas canvas = Canvas::Screen();
  // The rays, from behind the middle of the stein.
  constexpr double cx = 118, cy = 92;
  canvas.Paint(0, 0, kScreenWidth - 1, kScreenHeight - 1, [&](int x, int y) -> std::optional<std::uint8_t> {
    const double angle = std::atan2(y + 0.5 - cy, x + 0.5 - cx), distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    const bool light = static_cast<int>(std::floor((angle + std::numbers::pi) / (std::numbers::pi / 12))) % 2 == 0;
    const double far = std::clamp((distance - 90) / 140, 0.0, 1.0);
    return light ? DitheredMix(far, x, y, kRayLight, kRayDark) : DitheredMix(far, x, y, kRayDark, kBlack);
  });
  // The halo: purple close to the glass, violet further out.
  PaintMask(canvas, GrowMask(stein, 4), -4, -4, kViolet);
  PaintMask(canvas, GrowMask(stein, 2), -2, -2, kPurple);
  PaintMask(canvas, stein, 0, 0, kSeeThrough);
  // Twinkles on the rays.
  TextureRandom random(0xC4EE25);
  for (int i = 0; i < 28; ++i) {
    const int x = random.Below(kScreenWidth), y = random.Below(170);
    if (GrowMask(stein, 6).At(x + 6, y + 6)) continue;
    canvas.Set(x, y, kWhite);
    canvas.Set(x - 1, y, kMagenta);
    canvas.Set(x + 1, y, kMagenta);
    canvas.Set(x, y - 1, kMagenta);
    canvas.Set(x, y + 1, kMagenta);
  }
  // "Cheers" down the right, in chrome letters with a magenta edge, and an exclamation mark.
  const auto letters = TitleLetters("Cheers", 3, 2, 1, 1);
  int y = 10;
  for (const PlacedLetter& letter : letters) {
    const int x = 287 - letter.mask.width / 2;
    PaintMask(canvas, GrowMask(letter.mask, 2), x - 2, y - 5, kMagenta);
    PaintMask(canvas, letter.mask, x, y - 3, [&](int px, int py, int, int my) {
      return DitheredShade(1.0 - my / 16.0 * 0.9, px, py, 199, 11);
    });
    y += 22;
  }
  canvas.FillRect(283, y - 4, 290, y + 7, kMagenta);
  canvas.FillRect(285, y - 2, 288, y + 5, kWhite);
  canvas.FillRect(283, y + 10, 290, y + 15, kMagenta);
  canvas.FillRect(285, y + 12, 288, y + 13, kWhite);
  // The thanks at the bottom.
  const Mask thanks = LargeTextMask("Thanks for playing Tipsnake 2.2");
  const int tx = CentredX(thanks, 160);
  PaintMask(canvas, GrowMask(thanks, 1), tx - 1, 181, kPurple);
  PaintMask(canvas, thanks, tx, 182, kYellow);
  return MakePicture(canvas, ExitPictureColours());
}

}  // namespace tipsnake::kit

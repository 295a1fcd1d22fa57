#include "previews.h"

#include <cmath>

#include "game_text.h"
#include "pictures.h"
#include "sprites.h"

namespace tipsnake::kit {

Preview ExitScreenPreview(const DataSet& data) {
  Preview preview{LastExitZoomFrame(data.sprites[4]), ExitScreenPalette()};
  for (std::size_t i = 0; i < kPicturePixelBytes; ++i) {
    const std::uint8_t c = data.pictures[kExitPicture].pixels[i];
    if (c != 0 && c != 254) preview.canvas.pixels()[i] = c;  // the dissolve skips 0 and 254
  }
  return preview;
}

Preview PlayScenePreview(const DataSet& data) {
  const Picture& field = data.pictures[kPlayfieldPicture];
  Preview preview{Canvas::FromPixels(kScreenWidth, kScreenHeight, field.pixels), ColourTable::FromBlock(field.palette)};
  preview.colours[255] = {0, 0, 0};
  preview.colours[100] = {63, 63, 63};
  preview.colours[94] = {63, 41, 31};
  ApplyGamePalette(preview.colours);
  Canvas& screen = preview.canvas;
  DrawSprite(screen, data.sprites, 1, 196, 58);
  DrawSprite(screen, data.sprites, 5, 196, 126);
  DrawSprite(screen, data.sprites, 7, 64, 100);
  // The snake: up from the start, right, and down with a little sway; the newest pixel is
  // drawn in the colour the ramp shows brightest behind the head.
  std::vector<std::pair<int, int>> trail;
  int x = 100, y = 100;
  for (int i = 0; i < 50; ++i) trail.push_back({x, --y});
  for (int i = 0; i < 60; ++i) trail.push_back({++x, y});
  for (int i = 0; i < 70; ++i) {
    ++y;
    if (i % 2 == 0 && std::lround(std::sin(i * 0.35 + 2)) != 0) x += static_cast<int>(std::lround(std::sin(i * 0.35 + 2)));
    trail.push_back({x, y});
  }
  for (std::size_t i = 0; i < trail.size(); ++i) {
    const int age = static_cast<int>(trail.size() - 1 - i);
    screen.Set(trail[i].first, trail[i].second, static_cast<std::uint8_t>(199 + (10 + age) % 21));
  }
  // The readout, as the game draws it: white digits on the panel.
  const Mask readout = LargeTextMask("   1.3");
  PaintMask(screen, readout, 128, 188, 8);
  return preview;
}

}  // namespace tipsnake::kit

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/sdl/sdl_window.h"

namespace tipsnake {
namespace {

// What the window surface holds now, one 32-bit value per window pixel.
std::vector<std::uint32_t> SurfacePixels(const SdlWindow& window) {
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(window.Id()));
  std::vector<std::uint32_t> pixels;
  if (!surface) return pixels;
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      std::uint32_t value = 0;
      std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      pixels.push_back(value);
    }
  }
  SDL_UnlockSurface(surface);
  return pixels;
}

// A frame that redraws only the rows whose pixels or colours changed shows exactly what a whole
// redraw of the same frame shows: a few pixels, a ramp of colours used by a few rows, colours no
// row uses, and a whole new palette, in random order.
TEST(WindowSurface, PresentingOnlyTheChangedRowsShowsWhatAWholeRedrawShows) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<SdlWindow> window = SdlWindow::Open(&error, PresentPath::kSurface);
  if (!window) GTEST_SKIP() << "no window with the dummy video driver: " << error;

  std::mt19937 random(7);
  std::vector<std::uint8_t> picture(64000);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i / 320 + i % 320) % 180);
  DacPalette dac{};
  for (int i = 0; i < 256; ++i) dac[i] = {std::uint8_t(i % 64), std::uint8_t((i * 3) % 64), std::uint8_t((i * 7) % 64)};
  window->Present(picture.data(), dac);

  for (int frame = 0; frame < 120; ++frame) {
    switch (random() % 4) {
      case 0:  // a head and a tail pixel, in the snake's colours
        for (int k = 0; k < 2; ++k) picture[random() % 64000] = static_cast<std::uint8_t>(199 + random() % 21);
        break;
      case 1:  // the ramp rotates
        for (int i = 199; i <= 219; ++i) dac[i] = {std::uint8_t(random() % 64), 0, std::uint8_t(random() % 64)};
        break;
      case 2:  // a colour that no pixel uses
        dac[250] = {std::uint8_t(random() % 64), 1, 2};
        break;
      default:  // a fade step: every entry
        for (auto& e : dac) e = {std::uint8_t(e.red / 2), std::uint8_t(e.green / 2), std::uint8_t(e.blue / 2)};
        break;
    }
    window->Present(picture.data(), dac);
    const std::vector<std::uint32_t> partial = SurfacePixels(*window);
    window->SizeChanged();  // the next present draws the whole window
    window->Present(picture.data(), dac);
    ASSERT_EQ(partial, SurfacePixels(*window)) << "frame " << frame;
  }
  window.reset();
  SDL_Quit();
}

}  // namespace
}  // namespace tipsnake

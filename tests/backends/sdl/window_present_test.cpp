#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "backends/sdl/sdl_window.h"

namespace tipsnake {
namespace {

// One frame of a recorded sequence, and what happens to the window before it is presented.
struct Step {
  std::vector<std::uint8_t> picture;
  DacPalette dac{};
  int resizeWidth = 0, resizeHeight = 0;  // 0: the window keeps its size
  bool toggleFullScreen = false;
};
using Sequence = std::vector<Step>;

// A picture of bands in many colours, with `animated` colours drawn into a few patches.
std::vector<std::uint8_t> BackgroundPicture() {
  std::vector<std::uint8_t> picture(64000);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i / 320 + i % 320 / 3) % 160);
  return picture;
}

DacPalette ColourfulDac() {
  DacPalette dac{};
  for (int i = 0; i < 256; ++i) {
    dac[static_cast<std::size_t>(i)] = {std::uint8_t(i % 64), std::uint8_t((i * 3) % 64), std::uint8_t((i * 7) % 64)};
  }
  return dac;
}

// A fade to black and back: every DAC entry changes every frame.
Sequence Fade() {
  Sequence steps;
  const DacPalette full = ColourfulDac();
  for (int level = 63; level >= -63; level -= 4) {
    Step step{BackgroundPicture(), full};
    const int l = level < 0 ? -level : level;
    for (DacEntry& e : step.dac) {
      e = {std::uint8_t(e.red * l / 63), std::uint8_t(e.green * l / 63), std::uint8_t(e.blue * l / 63)};
    }
    steps.push_back(step);
  }
  return steps;
}

// The menu's glasses: 89 entries (166..254) rotated by one every frame, shown by three patches and
// a diagonal streak of the picture.
Sequence MenuRotation() {
  std::vector<std::uint8_t> picture = BackgroundPicture();
  auto patch = [&](int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) picture[y * 320 + x] = static_cast<std::uint8_t>(166 + (x + 2 * y) % 89);
    }
  };
  patch(20, 30, 40, 60);
  patch(250, 40, 50, 70);
  patch(140, 150, 30, 20);
  for (int i = 0; i < 120; ++i) picture[(40 + i) * 320 + 100 + i] = 200;
  Sequence steps;
  DacPalette dac = ColourfulDac();
  for (int frame = 0; frame < 60; ++frame) {
    const DacEntry first = dac[166];
    for (int i = 166; i < 254; ++i) dac[static_cast<std::size_t>(i)] = dac[static_cast<std::size_t>(i + 1)];
    dac[254] = first;
    steps.push_back(Step{picture, dac});
  }
  return steps;
}

// A game: each tick the head draws a pixel, the tail's pixel goes back to the floor, the 21
// trail colours (199..219) turn by one, and now and then the readout's colour (100) changes.
Sequence Game(int ticks = 100) {
  std::vector<std::uint8_t> picture = BackgroundPicture();
  for (int x = 0; x < 320; ++x) picture[x] = picture[199 * 320 + x] = 99;
  for (int x = 40; x < 90; ++x) picture[190 * 320 + x] = 100;  // the readout
  DacPalette dac = ColourfulDac();
  std::vector<std::pair<int, int>> trail;
  int x = 100, y = 100, dx = 1, dy = 0;
  Sequence steps;
  for (int tick = 0; tick < ticks; ++tick) {
    if (tick % 23 == 22) std::swap(dx, dy), dx = -dx;  // a turn
    x += dx, y += dy;
    trail.emplace_back(x, y);
    picture[y * 320 + x] = static_cast<std::uint8_t>(199 + tick % 21);
    if (trail.size() > 29) {
      picture[trail.front().second * 320 + trail.front().first] = 7;
      trail.erase(trail.begin());
    }
    const DacEntry last = dac[219];
    for (int i = 219; i > 199; --i) dac[static_cast<std::size_t>(i)] = dac[static_cast<std::size_t>(i - 1)];
    dac[199] = last;
    if (tick % 10 == 0) dac[100] = {std::uint8_t(tick % 64), 63, 0};
    steps.push_back(Step{picture, dac});
  }
  return steps;
}

// The exit wipe: a diagonal line of colour 0 each frame, from the top left corner onwards.
Sequence ExitWipe() {
  std::vector<std::uint8_t> picture = BackgroundPicture();
  Sequence steps;
  for (int line = 0; line < 520; line += 7) {
    for (int x = 0; x < 320; ++x) {
      const int y = line - x;
      if (y >= 0 && y < 200) picture[y * 320 + x] = 0;
    }
    steps.push_back(Step{picture, ColourfulDac()});
  }
  return steps;
}

// A game while the window is resized to sizes of whole, fractional and odd scales.
Sequence GameWhileResizing() {
  Sequence steps = Game(120);  // resized at frames 5, 24, 43, ...
  const std::pair<int, int> sizes[] = {{1000, 613}, {641, 480}, {333, 250}, {1280, 960}, {961, 719}, {320, 240}};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    steps[5 + i * 19].resizeWidth = sizes[i].first;
    steps[5 + i * 19].resizeHeight = sizes[i].second;
  }
  return steps;
}

// A game while full screen is switched on and off (what Alt+Enter does).
Sequence GameWhileTogglingFullScreen() {
  Sequence steps = Game(100);
  for (std::size_t i = 7; i < steps.size(); i += 23) steps[i].toggleFullScreen = true;
  return steps;
}

// Every kind at once in random order: pixels, the ramp, colours no pixel shows, a fade step.
Sequence Mixed() {
  std::mt19937 random(7);
  std::vector<std::uint8_t> picture = BackgroundPicture();
  DacPalette dac = ColourfulDac();
  Sequence steps;
  for (int frame = 0; frame < 80; ++frame) {
    switch (random() % 4) {
      case 0:
        for (int k = 0; k < 2; ++k) picture[random() % 64000] = static_cast<std::uint8_t>(199 + random() % 21);
        break;
      case 1:
        for (int i = 199; i <= 219; ++i) dac[static_cast<std::size_t>(i)] = {std::uint8_t(random() % 64), 0, std::uint8_t(random() % 64)};
        break;
      case 2: dac[250] = {std::uint8_t(random() % 64), 1, 2}; break;
      default:
        for (auto& e : dac) e = {std::uint8_t(e.red / 2), std::uint8_t(e.green / 2), std::uint8_t(e.blue / 2)};
        break;
    }
    steps.push_back(Step{picture, dac});
  }
  return steps;
}

// What the window shows now, one 32-bit value per window pixel: its surface, or what the
// renderer drew.
std::vector<std::uint32_t> ShownPixels(const SdlWindow& window) {
  SDL_Window* sdlWindow = SDL_GetWindowFromID(window.Id());
  std::vector<std::uint32_t> pixels;
  if (window.Path() == PresentPath::kTexture) {
    SDL_Renderer* renderer = SDL_GetRenderer(sdlWindow);
    int width = 0, height = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return pixels;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) != 0) pixels.clear();
    return pixels;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  if (!surface) return pixels;
  SDL_LockSurface(surface);
  const auto width = static_cast<std::size_t>(surface->w);
  pixels.resize(width * static_cast<std::size_t>(surface->h));
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    std::uint32_t* target = pixels.data() + static_cast<std::size_t>(y) * width;
    if (surface->format->BytesPerPixel == 4) {
      std::memcpy(target, row, width * 4);
      continue;
    }
    for (std::size_t x = 0; x < width; ++x) std::memcpy(target + x, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  }
  SDL_UnlockSurface(surface);
  return pixels;
}

// Empty when the two are the same; otherwise where they first differ.
std::string Difference(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected,
                       int windowWidth) {
  if (shown == expected) return {};
  if (shown.size() != expected.size()) {
    return "the window has " + std::to_string(shown.size()) + " pixels, not " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == expected[i]) continue;
    const auto width = static_cast<std::size_t>(windowWidth);
    return "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ") is " +
           std::to_string(shown[i]) + ", not " + std::to_string(expected[i]);
  }
  return {};
}

int WidthOf(const SdlWindow& window) {
  int width = 0, height = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(window.Id()), &width, &height);
  return width;
}

struct Case {
  const char* name;
  std::function<Sequence()> make;
  PresentPath path;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name << " (" << NameOf(c.path) << ")"; }

class DamageTrackedPresent : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The texture path on SDL's own software renderer, whose pixels can be read back.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  void TearDown() override { SDL_Quit(); }
};

// After every frame, a window that draws only the changed areas (with the whole-frame fallback
// as the game uses it, and without it) shows exactly what a window that draws the whole frame
// shows, window pixel for window pixel.
TEST_P(DamageTrackedPresent, ShowsWhatAWholePresentShows) {
  const Case& c = GetParam();
  std::string error;
  std::unique_ptr<SdlWindow> whole = SdlWindow::Open(&error, c.path);
  if (!whole) GTEST_SKIP() << "no window with the dummy video driver: " << error;
  if (whole->Path() != c.path) GTEST_SKIP() << "no " << NameOf(c.path) << " path with the dummy video driver";
  std::unique_ptr<SdlWindow> tracked = SdlWindow::Open(&error, c.path);
  std::unique_ptr<SdlWindow> areasOnly = SdlWindow::Open(&error, c.path);
  ASSERT_TRUE(tracked && areasOnly) << error;
  areasOnly->SetWholeFrameShare(1.0);
  SdlWindow* windows[] = {whole.get(), tracked.get(), areasOnly.get()};

  const Sequence steps = c.make();
  ASSERT_FALSE(steps.empty());
  int frame = 0;
  for (const Step& step : steps) {
    for (SdlWindow* window : windows) {
      if (step.resizeWidth > 0) SDL_SetWindowSize(SDL_GetWindowFromID(window->Id()), step.resizeWidth, step.resizeHeight);
      if (step.toggleFullScreen) window->ToggleFullScreen();
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the tracked windows are not told of a new size
    whole->SizeChanged();  // this one draws the whole window every frame
    for (SdlWindow* window : windows) window->Present(step.picture.data(), step.dac);
    const std::vector<std::uint32_t> expected = ShownPixels(*whole);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(Difference(ShownPixels(*tracked), expected, WidthOf(*whole)), "") << "frame " << frame;
    ASSERT_EQ(Difference(ShownPixels(*areasOnly), expected, WidthOf(*whole)), "") << "frame " << frame << ", areas only";
    ++frame;
  }
}

std::vector<Case> Cases() {
  const std::pair<const char*, std::function<Sequence()>> sequences[] = {
      {"Fade", Fade},
      {"MenuRotation", MenuRotation},
      {"Game", [] { return Game(); }},
      {"ExitWipe", ExitWipe},
      {"GameWhileResizing", GameWhileResizing},
      {"GameWhileTogglingFullScreen", GameWhileTogglingFullScreen},
      {"Mixed", Mixed},
  };
  std::vector<Case> cases;
  for (PresentPath path : {PresentPath::kSurface, PresentPath::kTexture}) {
    for (const auto& [name, make] : sequences) cases.push_back(Case{name, make, path});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sequences, DamageTrackedPresent, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name) + "_" + NameOf(param.param.path);
                         });

}  // namespace
}  // namespace tipsnake

// tipsnake-bench-present-damage: Google Benchmark of one present in the window that draws only
// the changed areas, next to the present of the same frame drawn whole, at 960 by 720.
// In a real window when DISPLAY is set (the upload then counts too), otherwise in SDL's dummy
// video driver (only our own drawing counts).
//   OnePixel/tracked|whole        one pixel changes (a head moving)
//   Ramp/tracked|whole            the game's 21 trail colours turn under a 29-pixel snake
//   PaletteLoop/tracked|whole     colour 15 changes, as in tipsnake-bench-loop --palette
//   Share/PERCENT/tracked|whole   a square of PERCENT % of the picture changes every pixel; where
//                                 the two lines cross is the share past which a frame is drawn whole
// The path is the window surface unless TIPSNAKE_PRESENT=texture.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/window/sdl_window.h"
#include "pc/vga.h"

namespace {

constexpr int kWidth = 960, kHeight = 720;

tipsnake::PresentPath PathAsked() {
  const char* asked = std::getenv("TIPSNAKE_PRESENT");
  return asked && std::strcmp(asked, "texture") == 0 ? tipsnake::PresentPath::kTexture : tipsnake::PresentPath::kSurface;
}

// The window, opened once and kept at 960 by 720.
tipsnake::SdlWindow* Window() {
  static std::unique_ptr<tipsnake::SdlWindow> window = [] {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (PathAsked() == tipsnake::PresentPath::kTexture && !std::getenv("DISPLAY")) {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    std::string error;
    auto opened = tipsnake::SdlWindow::Open(&error, PathAsked());
    if (opened) SDL_SetWindowSize(SDL_GetWindowFromID(opened->Id()), kWidth, kHeight);
    return opened;
  }();
  return window.get();
}

struct Scene {
  Scene() : picture(64000), dac(tipsnake::DefaultPaletteOfMode13()) {
    // Colours 0..159 only, as a playfield leaves the trail's colours to the snake.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(((i % 320) / 2 + i / 320) % 160);
  }
  std::vector<std::uint8_t> picture;
  tipsnake::DacPalette dac;
};

// Lays the window out and shows the scene once, so each measured present starts from it.
bool Prepare(benchmark::State& state, tipsnake::SdlWindow*& window, const Scene& scene) {
  window = Window();
  if (!window) {
    state.SkipWithError("no window");
    return false;
  }
  SDL_Event event;
  for (int i = 0; i < 3; ++i) {
    while (SDL_PollEvent(&event)) {
    }
    window->SizeChanged();
    window->Present(scene.picture.data(), scene.dac);
    SDL_Delay(5);
  }
  return true;
}

void Finish(benchmark::State& state, const char* label) {
  state.SetLabel(std::string(label) + ", " + tipsnake::NameOf(Window()->Path()) + " path" +
                 (std::getenv("DISPLAY") ? ", real window" : ", dummy driver"));
}

// tracked: 1 = only the changed areas, 0 = every frame whole.
void OnePixel(benchmark::State& state) {
  Scene scene;
  tipsnake::SdlWindow* window = nullptr;
  if (!Prepare(state, window, scene)) return;
  window->SetWholeFrameShare(state.range(0) ? 1.0 : 0.0);
  std::size_t at = 100 * 320 + 100;
  for (auto _ : state) {
    scene.picture[at] = static_cast<std::uint8_t>(scene.picture[at] + 1);
    at = at == 100 * 320 + 250 ? 100 * 320 + 100 : at + 1;
    window->Present(scene.picture.data(), scene.dac);
  }
  Finish(state, state.range(0) ? "tracked" : "whole");
}
BENCHMARK(OnePixel)->ArgName("tracked")->Arg(1)->Arg(0);

void Ramp(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 29; ++i) scene.picture[static_cast<std::size_t>(100 * 320 + 100 + i)] = static_cast<std::uint8_t>(199 + i % 21);
  tipsnake::SdlWindow* window = nullptr;
  if (!Prepare(state, window, scene)) return;
  window->SetWholeFrameShare(state.range(0) ? 1.0 : 0.0);
  for (auto _ : state) {
    const tipsnake::DacEntry last = scene.dac[219];
    for (int i = 219; i > 199; --i) scene.dac[static_cast<std::size_t>(i)] = scene.dac[static_cast<std::size_t>(i - 1)];
    scene.dac[199] = last;
    scene.dac[199].red = static_cast<std::uint8_t>((scene.dac[199].red + 1) & 63);  // never the same twice
    window->Present(scene.picture.data(), scene.dac);
  }
  Finish(state, state.range(0) ? "tracked" : "whole");
}
BENCHMARK(Ramp)->ArgName("tracked")->Arg(1)->Arg(0);

// tipsnake-bench-loop --palette: colour 15 changes every frame, shown by two diagonals across the
// picture and by two diagonal bands of it.
void PaletteLoop(benchmark::State& state) {
  Scene scene;
  for (std::size_t i = 0; i < scene.picture.size(); ++i) scene.picture[i] = static_cast<std::uint8_t>(((i % 320) / 2 + i / 320) & 0xFF);
  for (int x = 0; x < 320; ++x) {
    const int y = x * 199 / 319;
    scene.picture[static_cast<std::size_t>(y * 320 + x)] = scene.picture[static_cast<std::size_t>(y * 320 + 319 - x)] = 15;
  }
  tipsnake::SdlWindow* window = nullptr;
  if (!Prepare(state, window, scene)) return;
  window->SetWholeFrameShare(state.range(0) ? 1.0 : 0.0);
  for (std::uint8_t level = 0; auto _ : state) {
    level = static_cast<std::uint8_t>((level + 1) & 63);
    scene.dac[15] = {level, static_cast<std::uint8_t>(63 - level), 32};
    window->Present(scene.picture.data(), scene.dac);
  }
  Finish(state, state.range(0) ? "tracked" : "whole");
}
BENCHMARK(PaletteLoop)->ArgName("tracked")->Arg(1)->Arg(0);

// A centred square of the given share of the picture changes every pixel each frame.
void Share(benchmark::State& state) {
  Scene scene;
  tipsnake::SdlWindow* window = nullptr;
  if (!Prepare(state, window, scene)) return;
  window->SetWholeFrameShare(state.range(1) ? 1.0 : 0.0);
  const double side = std::sqrt(static_cast<double>(state.range(0)) / 100.0);
  const int width = std::max(1, static_cast<int>(320 * side)), height = std::max(1, static_cast<int>(200 * side));
  const int left = (320 - width) / 2, top = (200 - height) / 2;
  for (auto _ : state) {
    for (int y = top; y < top + height; ++y) {
      std::uint8_t* row = scene.picture.data() + static_cast<std::size_t>(y) * 320;
      for (int x = left; x < left + width; ++x) row[x] ^= 1;
    }
    window->Present(scene.picture.data(), scene.dac);
  }
  Finish(state, state.range(1) ? "tracked" : "whole");
}
BENCHMARK(Share)
    ->ArgNames({"percent", "tracked"})
    ->ArgsProduct({{1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 100}, {1, 0}});

}  // namespace

// tipsnake-bench-present-window: the cost of one full-frame present in the real window (DAC to
// pixels, scaling, upload, present), with every palette entry changed before every frame, so the
// whole picture is drawn again (the surface path redraws only rows whose colours changed).
//   tipsnake-bench-present-window texture|surface [WIDTH HEIGHT] [FRAMES] [aspect|integer|square]
// Prints the wall time per present and the processor time per present (all threads of the
// process, which counts a software OpenGL's worker threads too).
#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backends/sdl/window/sdl_window.h"
#include "pc/vga.h"

namespace {

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s texture|surface [WIDTH HEIGHT] [FRAMES] [aspect|integer|square]\n", argv[0]);
    return 2;
  }
  const auto path = std::strcmp(argv[1], "texture") == 0 ? tipsnake::PresentPath::kTexture : tipsnake::PresentPath::kSurface;
  const int width = argc > 3 ? std::stoi(argv[2]) : 960, height = argc > 3 ? std::stoi(argv[3]) : 720;
  const int frames = argc > 4 ? std::stoi(argv[4]) : 500;
  const auto mode = argc > 5 ? tipsnake::ScaleModeNamed(argv[5]) : tipsnake::ScaleMode::kAspect;
  if (!mode) {
    std::fprintf(stderr, "the scaling mode is aspect, integer or square, not %s\n", argv[5]);
    return 2;
  }
  std::string error;
  auto window = tipsnake::SdlWindow::Open(&error, path);
  if (!window) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  SDL_SetWindowSize(SDL_GetWindowFromID(window->Id()), width, height);
  window->SetScaleMode(*mode);
  std::vector<std::uint8_t> picture(64000);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i % 320) / 2 + i / 320);
  tipsnake::DacPalette dac = tipsnake::DefaultPaletteOfMode13();
  for (int i = 0; i < 30; ++i) {  // let the window map and settle at its size
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    window->SizeChanged();
    window->Present(picture.data(), dac);
    SDL_Delay(10);
  }
  std::vector<double> wall;
  const double cpuStart = ProcessorSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    for (tipsnake::DacEntry& entry : dac) entry.blue = static_cast<std::uint8_t>((entry.blue + 1) & 63);
    const auto t0 = std::chrono::steady_clock::now();
    window->Present(picture.data(), dac);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ProcessorSeconds() - cpuStart;
  std::sort(wall.begin(), wall.end());
  std::printf("%s path, %s, window %dx%d, %d presents: wall per present median %.3f ms, 95th percentile %.3f ms; "
              "processor time per present %.3f ms (%.1f s in all)\n",
              tipsnake::NameOf(window->Path()), tipsnake::NameOf(*mode), width, height, frames, wall[wall.size() / 2],
              wall[wall.size() * 95 / 100], 1000.0 * cpu / frames, total);
  return 0;
}

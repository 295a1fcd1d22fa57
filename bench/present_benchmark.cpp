// tipsnake-bench-present: the processor's part of presenting one frame, without a window:
// the DAC to 32-bit pixels, then the scaling each presentation path does.
#include <benchmark/benchmark.h>

#include <vector>

#include "backends/sdl/frame_pixels.h"
#include "backends/sdl/present_geometry.h"

namespace {

std::vector<std::uint8_t> TestPicture() {
  std::vector<std::uint8_t> picture(64000);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i % 320) / 2 + i / 320);
  return picture;
}

// The surface path: the window's surface receives the picture scaled to the window.
void SharpScaledIntoWindow(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto picture = TestPicture();
  const tipsnake::ScreenRect destination = tipsnake::LetterboxOf(width, height);
  const tipsnake::PreScale preScale = tipsnake::PreScaleFor(destination, tipsnake::kGraphicsPicture);
  const auto across = tipsnake::SharpScaleTaps(320, destination.width, preScale.x);
  const auto down = tipsnake::SharpScaleTaps(200, destination.height, preScale.y);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<std::uint32_t> rows;
  tipsnake::DacPalette dac = tipsnake::DefaultPaletteOfMode13();
  int frame = 0;
  for (auto _ : state) {
    dac[15].red = static_cast<std::uint8_t>(++frame & 63);
    const tipsnake::XrgbPalette palette = tipsnake::XrgbOfDac(dac);
    tipsnake::DrawSharpScaled(picture.data(), tipsnake::kGraphicsPicture, palette, across, down,
                              window.data() + static_cast<std::size_t>(destination.y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(destination.x),
                              static_cast<std::size_t>(width), rows);
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(SharpScaledIntoWindow)->Args({640, 480})->Args({960, 720})->Args({1920, 1080})->Args({2560, 1440});

// The texture path: the picture pre-scaled by whole numbers into the texture.
void PreScaledIntoTexture(benchmark::State& state) {
  const tipsnake::PreScale preScale{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const auto picture = TestPicture();
  std::vector<std::uint32_t> texture(static_cast<std::size_t>(320 * preScale.x) * static_cast<std::size_t>(200 * preScale.y));
  tipsnake::DacPalette dac = tipsnake::DefaultPaletteOfMode13();
  int frame = 0;
  for (auto _ : state) {
    dac[15].red = static_cast<std::uint8_t>(++frame & 63);
    const tipsnake::XrgbPalette palette = tipsnake::XrgbOfDac(dac);
    tipsnake::DrawPreScaled(picture.data(), tipsnake::kGraphicsPicture, palette, preScale, texture.data(), static_cast<std::size_t>(320 * preScale.x));
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(PreScaledIntoTexture)->Args({2, 3})->Args({3, 4})->Args({6, 6});

}  // namespace

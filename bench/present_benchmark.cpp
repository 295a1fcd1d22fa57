// tipsnake-bench-present: the processor's part of presenting one frame, without a window:
// the DAC to 32-bit pixels, then the scaling each presentation path does, for mode 0x13's
// picture and for a page of the text mode's.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "monitor/frame_pixels.h"
#include "monitor/present_geometry.h"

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
    tipsnake::DrawPreScaled(picture.data(), tipsnake::kGraphicsPicture, palette, preScale, texture.data(),
                            static_cast<std::size_t>(320 * preScale.x));
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(PreScaledIntoTexture)->Args({2, 3})->Args({3, 4})->Args({6, 6});

// Pages of the text mode's 720 by 400 pixels: 80 by 25 cells of 9 by 16, each a made-up glyph in
// two of the 16 text colours. Each measured frame shows the next page, so every pixel is new.
std::vector<std::vector<std::uint8_t>> TextPages() {
  std::mt19937 random(25);
  std::vector<std::vector<std::uint8_t>> pages(8, std::vector<std::uint8_t>(720 * 400));
  for (auto& page : pages) {
    for (int cell = 0; cell < 80 * 25; ++cell) {
      const auto foreground = static_cast<std::uint8_t>(random() % 16),
                 background = static_cast<std::uint8_t>(random() % 8);
      const std::uint32_t glyph = static_cast<std::uint32_t>(random());
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
          const bool ink = (glyph >> ((x + y * 9) % 32) & 1) != 0;
          page[static_cast<std::size_t>((cell / 80 * 16 + y) * 720 + cell % 80 * 9 + x)] =
              ink ? foreground : background;
        }
      }
    }
  }
  return pages;
}

// The surface path: a new page drawn whole into the window (as the surface path draws a frame
// whose changes cover most of the picture), 1.33 by 1.8 times in the first window.
void TextPageSharpScaledIntoWindow(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto pages = TextPages();
  const tipsnake::ScreenRect destination = tipsnake::LetterboxOf(width, height);
  const tipsnake::PreScale preScale = tipsnake::PreScaleFor(destination, tipsnake::kTextModePicture);
  const auto across = tipsnake::SharpScaleTaps(720, destination.width, preScale.x);
  const auto down = tipsnake::SharpScaleTaps(400, destination.height, preScale.y);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<std::uint32_t> rows;
  const tipsnake::DacPalette dac = tipsnake::DefaultPaletteOfMode13();
  const tipsnake::ScreenRect whole{0, 0, destination.width, destination.height};
  std::size_t page = 0;
  for (auto _ : state) {
    const tipsnake::XrgbPalette palette = tipsnake::XrgbOfDac(dac);
    tipsnake::DrawSharpScaledRect(pages[page].data(), tipsnake::kTextModePicture, palette, across, down,
                                  window.data() +
                                      static_cast<std::size_t>(destination.y) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(destination.x),
                                  static_cast<std::size_t>(width), rows, whole);
    page = (page + 1) % pages.size();
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(TextPageSharpScaledIntoWindow)->Args({960, 720})->Args({640, 480})->Args({1920, 1080});

// The texture path: a new page pre-scaled into the texture (2 by 2 in the first window).
void TextPagePreScaledIntoTexture(benchmark::State& state) {
  const tipsnake::PreScale preScale{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const auto pages = TextPages();
  std::vector<std::uint32_t> texture(static_cast<std::size_t>(720 * preScale.x) *
                                     static_cast<std::size_t>(400 * preScale.y));
  const tipsnake::DacPalette dac = tipsnake::DefaultPaletteOfMode13();
  std::size_t page = 0;
  for (auto _ : state) {
    const tipsnake::XrgbPalette palette = tipsnake::XrgbOfDac(dac);
    tipsnake::DrawPreScaled(pages[page].data(), tipsnake::kTextModePicture, palette, preScale, texture.data(),
                            static_cast<std::size_t>(720 * preScale.x));
    page = (page + 1) % pages.size();
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(TextPagePreScaledIntoTexture)->Args({2, 2})->Args({2, 3});

}  // namespace

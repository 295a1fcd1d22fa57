#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "backends/sdl/window/sdl_window.h"

namespace tipsnake {
namespace {

// One frame of a recorded sequence, and what happens to the window before it is presented.
struct Step {
  std::vector<std::uint8_t> picture;
  DacPalette dac{};
  int resizeWidth = 0, resizeHeight = 0;  // 0: the window keeps its size
  bool toggleFullScreen = false;
  std::optional<ScaleMode> scale = std::nullopt;  // the scaling mode changes to this (what F11 does)
  PictureSize size = kGraphicsPicture;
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

// One character cell of the text mode's picture: 9 by 16 pixels of a made-up glyph in two colours.
void DrawCell(std::vector<std::uint8_t>& page, int column, int row, std::uint32_t glyph, std::uint8_t foreground,
              std::uint8_t background) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool ink = (glyph * 2654435761u >> ((x + y * 9) % 29) & 1) != 0;
      page[static_cast<std::size_t>((row * 16 + y) * 720 + column * 9 + x)] = ink ? foreground : background;
    }
  }
}

// The console between two stretches of a game: a page of text in the 16 text colours, then
// characters written here and there (the last column and the bottom row among them), the cursor
// blinking in the bottom right cell, a colour changed, the window made smaller than the text
// mode's picture and larger again.
Sequence TextBetweenGraphics() {
  const Sequence game = Game(20);
  Sequence steps(game.begin(), game.begin() + 8);
  std::mt19937 random(11);
  std::vector<std::uint8_t> page(720 * 400);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      DrawCell(page, column, row, static_cast<std::uint32_t>(random()), static_cast<std::uint8_t>(random() % 16),
               static_cast<std::uint8_t>(random() % 8));
    }
  }
  DacPalette dac = ColourfulDac();
  for (int frame = 0; frame < 40; ++frame) {
    for (int k = 0; k < 3; ++k) {
      const int column = random() % 2 ? 79 - static_cast<int>(random() % 3) : static_cast<int>(random() % 80);
      const int row = random() % 3 ? static_cast<int>(random() % 25) : 24;
      DrawCell(page, column, row, static_cast<std::uint32_t>(random()), static_cast<std::uint8_t>(random() % 16), 1);
    }
    for (int x = 711; x < 720; ++x) {
      for (int y = 398; y < 400; ++y) page[static_cast<std::size_t>(y * 720 + x)] = frame % 4 < 2 ? 7 : 1;
    }
    if (frame % 9 == 4) dac[3] = {std::uint8_t(frame % 64), 20, 40};
    Step step{page, dac};
    step.size = kTextModePicture;
    steps.push_back(step);
  }
  steps[20].resizeWidth = 333, steps[20].resizeHeight = 250;
  steps[28].resizeWidth = 1000, steps[28].resizeHeight = 613;
  steps.insert(steps.end(), game.begin() + 8, game.end());
  return steps;
}

// The scaling mode cycled through while a game runs, the window resized between, the console
// shown in each mode and the graphics again.
Sequence GameAndTextWhileSwitchingScale() {
  Sequence steps = TextBetweenGraphics();
  const std::pair<int, int> sizes[] = {{1000, 613}, {1280, 960}, {641, 480}};
  ScaleMode mode = ScaleMode::kAspect;
  for (std::size_t i = 3; i < steps.size(); i += 7) {
    mode = NextScaleMode(mode);
    steps[i].scale = mode;
    if (i % 3 == 0) {
      steps[i].resizeWidth = sizes[i % std::size(sizes)].first;
      steps[i].resizeHeight = sizes[i % std::size(sizes)].second;
    }
  }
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

bool Holds(const ScreenRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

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
      if (step.scale) window->SetScaleMode(*step.scale);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the tracked windows are not told of a new size
    whole->SizeChanged();  // this one draws the whole window every frame
    for (SdlWindow* window : windows) window->Present(step.picture.data(), step.size, step.dac);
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
      {"TextBetweenGraphics", TextBetweenGraphics},
      {"GameAndTextWhileSwitchingScale", GameAndTextWhileSwitchingScale},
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

// A picture of square cells, each of one colour of its own: at a cell's centre, and at the
// picture's corners, the window shows that colour exactly however the picture is scaled.
struct CellPicture {
  CellPicture(PictureSize pictureSize, int cellSize, int firstColour)
      : size(pictureSize), cell(cellSize), first(firstColour),
        pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) {
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        pixels[static_cast<std::size_t>(y * size.width + x)] = ColourOf(x / cell, y / cell);
      }
    }
  }
  int Columns() const { return size.width / cell; }
  int Rows() const { return size.height / cell; }
  std::uint8_t ColourOf(int column, int row) const { return static_cast<std::uint8_t>(first + column + row * Columns()); }
  PictureSize size;
  int cell, first;
  std::vector<std::uint8_t> pixels;
};

// Every entry a colour no other entry has.
DacPalette DistinctDac() {
  DacPalette dac{};
  for (int i = 0; i < 256; ++i) {
    dac[static_cast<std::size_t>(i)] = {std::uint8_t(i % 64), std::uint8_t(i / 64 * 16 + 5), std::uint8_t(63 - i % 64)};
  }
  return dac;
}

class PictureSizes : public testing::TestWithParam<PresentPath> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  void TearDown() override { SDL_Quit(); }
};

// The graphics, then the console, a character of it changed in its bottom right corner, then the
// graphics again: each is shown whole in its place of the same window for each scaling mode (the
// same 4:3 for both pictures in the aspect mode), the bars black, in a window larger than both
// pictures and in one smaller than the console's. The mode changes between two presents of the
// same picture, as when F11 is pressed.
TEST_P(PictureSizes, EachPictureFillsItsPlaceInEachScaleMode) {
  std::string error;
  std::unique_ptr<SdlWindow> window = SdlWindow::Open(&error, GetParam());
  if (!window) GTEST_SKIP() << "no window with the dummy video driver: " << error;
  if (window->Path() != GetParam()) GTEST_SKIP() << "no " << NameOf(GetParam()) << " path with the dummy video driver";
  SDL_Window* sdlWindow = SDL_GetWindowFromID(window->Id());
  const DacPalette dac = DistinctDac();
  const XrgbPalette colours = XrgbOfDac(dac);
  const CellPicture graphics(kGraphicsPicture, 40, 16), text(kTextModePicture, 80, 100);
  CellPicture changedText = text;
  for (int y = 384; y < 400; ++y) {
    for (int x = 711; x < 720; ++x) changedText.pixels[static_cast<std::size_t>(y * 720 + x)] = 250;
  }
  struct Shown {
    const char* what;
    const CellPicture* picture;
  };
  const Shown steps[] = {{"graphics", &graphics}, {"text", &text}, {"a character changed", &changedText},
                        {"graphics again", &graphics}, {"text again", &text}};
  for (const std::pair<int, int>& windowSize : {std::pair{1200, 720}, {400, 320}}) {
    const int windowWidth = windowSize.first, windowHeight = windowSize.second;
    SDL_SetWindowSize(sdlWindow, windowWidth, windowHeight);
    int left = 0, top = 0;
    SDL_GetWindowPosition(sdlWindow, &left, &top);
    for (const ScaleMode mode : kScaleModes) {
      window->SetScaleMode(mode);
      for (const Shown& step : steps) {
        const CellPicture& picture = *step.picture;
        const ScreenRect place = PictureRectOf(mode, windowWidth, windowHeight, picture.size);
        if (mode == ScaleMode::kAspect) {
          EXPECT_EQ(place, LetterboxOf(windowWidth, windowHeight));
        }
        window->Present(picture.pixels.data(), picture.size, dac);
        const std::string what = std::string(step.what) + " in " + std::to_string(windowWidth) + "x" +
                                 std::to_string(windowHeight) + ", " + NameOf(mode);
        const std::vector<std::uint32_t> shown = ShownPixels(*window);
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(windowWidth) * static_cast<std::size_t>(windowHeight)) << what;
        auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y * windowWidth + x)] & 0xFFFFFFu; };
        // Picture pixel (x, y) of the picture's size lies at this window pixel.
        auto windowPixel = [&](double x, double y) {
          return std::pair{place.x + static_cast<int>(x * place.width / picture.size.width),
                           place.y + static_cast<int>(y * place.height / picture.size.height)};
        };
        for (int row = 0; row < picture.Rows(); ++row) {
          for (int column = 0; column < picture.Columns(); ++column) {
            const auto [x, y] = windowPixel((column + 0.5) * picture.cell, (row + 0.5) * picture.cell);
            EXPECT_EQ(at(x, y), colours[picture.ColourOf(column, row)]) << what << ": cell " << column << ", " << row;
          }
        }
        const int right = place.x + place.width - 1, bottom = place.y + place.height - 1;
        const int lastColumn = picture.Columns() - 1, lastRow = picture.Rows() - 1;
        EXPECT_EQ(at(place.x, place.y), colours[picture.ColourOf(0, 0)]) << what << ": top left";
        EXPECT_EQ(at(right, place.y), colours[picture.ColourOf(lastColumn, 0)]) << what << ": top right";
        EXPECT_EQ(at(place.x, bottom), colours[picture.ColourOf(0, lastRow)]) << what << ": bottom left";
        EXPECT_EQ(at(right, bottom), colours[&picture == &changedText ? 250 : picture.ColourOf(lastColumn, lastRow)])
            << what << ": bottom right";
        for (const auto& [x, y] : {std::pair{0, 0}, {place.x - 1, windowHeight / 2}, {right + 1, windowHeight - 1},
                                   {windowWidth / 2, place.y - 1}, {windowWidth - 1, bottom + 1},
                                   {windowWidth - 1, 0}, {0, windowHeight - 1}}) {
          if (x >= 0 && y >= 0 && x < windowWidth && y < windowHeight && !Holds(place, x, y)) {
            EXPECT_EQ(at(x, y), 0u) << what << ": the bar at " << x << ", " << y;
          }
        }
        int nowLeft = 0, nowTop = 0, nowWidth = 0, nowHeight = 0;
        SDL_GetWindowPosition(sdlWindow, &nowLeft, &nowTop);
        SDL_GetWindowSize(sdlWindow, &nowWidth, &nowHeight);
        EXPECT_EQ(SDL_GetWindowFromID(window->Id()), sdlWindow) << what;
        EXPECT_EQ((std::pair{nowLeft, nowTop}), (std::pair{left, top})) << what << ": the window stays where it was";
        EXPECT_EQ((std::pair{nowWidth, nowHeight}), (std::pair{windowWidth, windowHeight})) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PictureSizes, testing::Values(PresentPath::kSurface, PresentPath::kTexture),
                         [](const testing::TestParamInfo<PresentPath>& param) { return std::string(NameOf(param.param)); });

}  // namespace
}  // namespace tipsnake

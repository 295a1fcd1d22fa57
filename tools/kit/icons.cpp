// The desktop icon: our snake coiled on a tile of the title's night sky, painted in palette
// colours like all our art on a large canvas, then shrunk by area averaging to each size.
#include "icons.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "backends/png/indexed_png.h"
#include "colours.h"
#include "data_set.h"
#include "monitor/dac_colours.h"
#include "picture_helpers.h"
#include "snake_drawing.h"

namespace tipsnake::kit {

namespace {

// 512 is a whole multiple of 16, 32, 64, 128 and 256 but not of 22, 24 or 48, so Shrink has to
// weigh canvas pixels that straddle two icon pixels.
constexpr int kMasterSize = 512;  // every size is shrunk from this canvas
// Index 0 marks a pixel that nothing has painted. The ramps and single colours below start at 1,
// so Shrink can take 0 as see-through; no new colour may use it.
constexpr std::uint8_t kClear = 0;
// A ramp is its first entry and its length: these cover 1 to 24, 41 to 56, 57 to 64 and 65 to 72.
// They share one table with the single colours 113 to 117, so their ranges must not overlap.
constexpr Ramp kNight{1, 24};
constexpr Ramp kSnakeGreen{41, 16};
constexpr Ramp kMarkings{57, 8};
constexpr Ramp kRim{65, 8};
constexpr std::uint8_t kOutline = 113, kEyeWhite = 114, kPupil = 115, kTongue = 116, kCheek = 117;

ColourTable IconColours() {
  ColourTable colours;
  colours.Ramp(kNight.first, kNight.first + kNight.count - 1, {{2, 1, 8}, {8, 3, 20}, {24, 6, 26}, {40, 14, 22}});
  colours.Ramp(kSnakeGreen.first, kSnakeGreen.first + kSnakeGreen.count - 1,
               {{2, 10, 2}, {8, 26, 4}, {22, 44, 8}, {44, 58, 20}, {60, 63, 46}});
  colours.Ramp(kMarkings.first, kMarkings.first + kMarkings.count - 1, {{1, 6, 4}, {6, 22, 14}, {18, 36, 20}});
  colours.Ramp(kRim.first, kRim.first + kRim.count - 1, {{24, 10, 0}, {46, 28, 4}, {60, 50, 16}});
  colours[kOutline] = {1, 1, 2};
  colours[kEyeWhite] = {62, 62, 58};
  colours[kPupil] = {2, 2, 4};
  colours[kTongue] = {60, 6, 10};
  colours[kCheek] = {60, 26, 30};
  return colours;
}

// A rounded square tile: a golden rim round the night sky, lighter towards the bottom.
void DrawTile(Canvas& canvas) {
  const double size = canvas.width(), corner = size * 0.2, rim = size * 0.035;
  // Distance from the nearest point of an inner box, less the corner radius, which rounds the
  // corners. On the 512 canvas the box starts at 102.4: the point (0, 256) gives 0 and lies on the
  // edge, while (0, 0) gives about 42 and is outside. `inset` shrinks the box but keeps the
  // radius.
  const auto outside = [&](double x, double y, double inset) {
    const double lo = corner + inset, hi = size - corner - inset;
    const double dx = x < lo ? lo - x : (x > hi ? x - hi : 0.0);
    const double dy = y < lo ? lo - y : (y > hi ? y - hi : 0.0);
    return std::hypot(dx, dy) - corner;  // > 0 outside the tile shrunk by `inset`
  };
  canvas.FillShape([&](double x, double y) { return outside(x, y, 0.0) <= 0.0; },
                   [&](int x, int y) {
                     // Pixels inside the tile but outside its inset copy form the rim, shaded from
                     // light at the top left to dark at the bottom right.
                     if (outside(x + 0.5, y + 0.5, rim) > 0.0) return kRim.Pick(1.0 - (x + y) / (2.0 * size), x, y);
                     return kNight.Pick(0.15 + 0.8 * y / size, x, y);
                   });
}

// Coiled round once from the tail in the middle, the head raised at the top right.
void DrawCoiledSnake(Canvas& canvas) {
  const double size = canvas.width(), centre = size * 0.5;
  // The path runs from head to tail: these two points are the head and neck, and the loop adds the
  // coil behind them.
  std::vector<Point> path{{size * 0.66, size * 0.27}, {size * 0.55, size * 0.33}};
  for (int i = 0; i <= 28; ++i) {
    const double t = i / 28.0;
    // Rows grow downwards, so a falling angle winds the coil anticlockwise on the screen, 1.15
    // turns in all, while its reach falls from 0.30 to 0.10 of the canvas.
    const double angle = -std::numbers::pi * 0.35 - t * 2.0 * std::numbers::pi * 1.15;
    const double reach = size * (0.30 - 0.20 * t);
    path.push_back({centre + reach * std::cos(angle) * 1.05, centre + size * 0.06 + reach * std::sin(angle)});
  }
  const SnakeLook look{kSnakeGreen, kMarkings, kOutline, kEyeWhite, kPupil, kTongue, kCheek};
  DrawSnake(canvas, path, size * 0.075, look);
}

// Averages the square of canvas pixels under each icon pixel. Clear pixels lower the alpha but
// stay out of the colour, so the tile's edge does not darken.
RgbaImage Shrink(const Canvas& canvas, const ColourTable& colours, int size) {
  RgbaImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4), 0)};
  const double scale = static_cast<double>(canvas.width()) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double red = 0, green = 0, blue = 0, covered = 0;
      const double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
      for (int sy = static_cast<int>(y0); sy < static_cast<int>(std::ceil(y1)); ++sy)
        for (int sx = static_cast<int>(x0); sx < static_cast<int>(std::ceil(x1)); ++sx) {
          // The overlap of canvas pixel and icon pixel, at most 1. At size 24 the scale is 21.33,
          // so canvas column 21 counts a third for icon column 0 and two thirds for column 1.
          const double w = (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx))) *
                           (std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy)));
          const std::uint8_t index = canvas.At(sx, sy);
          if (w <= 0.0 || index == kClear) continue;
          const Rgb6 c = colours[index];
          red += w * DacToEightBit(c.red);
          green += w * DacToEightBit(c.green);
          blue += w * DacToEightBit(c.blue);
          covered += w;
        }
      // With nothing painted underneath, the pixel keeps its initial four zeros, and the divisions
      // by `covered` below are avoided.
      if (covered <= 0.0) continue;
      const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
      std::uint8_t* out = &image.rgba[static_cast<std::size_t>((y * size + x) * 4)];
      out[0] = byte(red / covered);
      out[1] = byte(green / covered);
      out[2] = byte(blue / covered);
      // At size 16 an icon pixel spans 32 x 32 = 1024 canvas pixels; if 512 are painted, alpha is
      // 127.5, rounded to 128.
      out[3] = byte(255.0 * covered / (scale * scale));
    }
  return image;
}

void WriteRgbaPng(const std::filesystem::path& path, const RgbaImage& image) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw KitError("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw KitError("cannot write " + path.string());
  }
  // Filled before setjmp, so a jump back from libpng finds the vector complete. It points into
  // `image` and must live until png_write_png returns.
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y)
    rows.push_back(const_cast<png_bytep>(&image.rgba[static_cast<std::size_t>(y * image.width * 4)]));
  // libpng reports errors by jumping back here. The structs are freed by hand before the throw;
  // the file closes through its unique_ptr.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw KitError("cannot write " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing here lets a late write error, such as a full disk, be reported; the result of the
  // fclose in the unique_ptr is dropped.
  if (std::fflush(file.get()) != 0) throw KitError("cannot write " + path.string());
}

// The tile comes first because the snake is painted over it.
Canvas MasterIcon() {
  Canvas canvas(kMasterSize, kMasterSize, kClear);
  DrawTile(canvas);
  DrawCoiledSnake(canvas);
  return canvas;
}

}  // namespace

std::vector<RgbaImage> DrawIcons() {
  const Canvas master = MasterIcon();
  const ColourTable colours = IconColours();
  std::vector<RgbaImage> icons;
  for (const int size : kIconSizes) icons.push_back(Shrink(master, colours, size));
  return icons;
}

void IconsCommand(const std::filesystem::path& folder) {
  for (const RgbaImage& icon : DrawIcons()) {
    const std::string name = std::to_string(icon.width) + "x" + std::to_string(icon.height);
    const std::filesystem::path apps = folder / name / "apps";
    // fopen does not create folders, so they must exist before the write. Folders already there
    // are no error, so the command can be repeated.
    std::filesystem::create_directories(apps);
    WriteRgbaPng(apps / "tipsnake.png", icon);
  }
}

}  // namespace tipsnake::kit

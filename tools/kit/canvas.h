#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "data_set.h"

namespace tipsnake::kit {

struct Point {
  double x = 0, y = 0;
};

// A rectangle of palette indexes to draw on; pixels outside it are silently dropped.
class Canvas {
 public:
  Canvas(int width, int height, std::uint8_t fill = 0);
  static Canvas Screen(std::uint8_t fill = 0) { return Canvas(kScreenWidth, kScreenHeight, fill); }
  static Canvas FromPixels(int width, int height, const Bytes& pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  const Bytes& pixels() const { return pixels_; }
  Bytes& pixels() { return pixels_; }

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::uint8_t At(int x, int y) const { return pixels_[Offset(x, y)]; }
  void Set(int x, int y, std::uint8_t colour) {
    if (Inside(x, y)) pixels_[Offset(x, y)] = colour;
  }

  // Corners are inclusive.
  void FillRect(int x0, int y0, int x1, int y1, std::uint8_t colour);
  void FrameRect(int x0, int y0, int x1, int y1, std::uint8_t colour);
  // A raised frame `thickness` pixels wide: light on the top and left, dark on the bottom and right.
  void Bevel(int x0, int y0, int x1, int y1, std::uint8_t light, std::uint8_t dark, int thickness = 1);
  void Line(int x0, int y0, int x1, int y1, std::uint8_t colour);
  void FillEllipse(double cx, double cy, double rx, double ry, std::uint8_t colour);
  void FillPolygon(const std::vector<Point>& corners, std::uint8_t colour);
  // Every pixel of the rectangle gets what `paint` returns for it, or stays when it returns nothing.
  void Paint(int x0, int y0, int x1, int y1, const std::function<std::optional<std::uint8_t>(int, int)>& paint);
  // Every pixel of the canvas for which `inside` holds gets `shade(x, y)`.
  void FillShape(const std::function<bool(double, double)>& inside, const std::function<std::uint8_t(int, int)>& shade);
  // Copies `source` with its top-left corner at (x, y); pixels equal to `skip` are left out.
  void Blit(const Canvas& source, int x, int y, std::optional<std::uint8_t> skip = std::nullopt);
  // Changes every pixel of colour `from` inside the rectangle to `to`.
  void Recolour(int x0, int y0, int x1, int y1, std::uint8_t from, std::uint8_t to);

 private:
  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  int width_, height_;
  Bytes pixels_;
};

// The 4 x 4 ordered-dither threshold of a pixel, in 0..1 (exclusive).
double DitherThreshold(int x, int y);
// A colour out of `count` consecutive entries from `first` for a level t in 0..1, ordered-dithered,
// so that a smooth level gives a smooth-looking gradient.
std::uint8_t DitheredShade(double t, int x, int y, int first, int count);
// Two colours mixed in the proportion t (0: all `a`, 1: all `b`) by ordered dithering.
std::uint8_t DitheredMix(double t, int x, int y, std::uint8_t a, std::uint8_t b);

// A one-bit picture: text and shapes before they are painted in colours.
struct Mask {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<std::size_t>(y * width + x)] != 0;
  }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) bits[static_cast<std::size_t>(y * width + x)] = 1;
  }
  static Mask Empty(int width, int height) {
    return Mask{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 0)};
  }
};
// Each bit becomes a block of sx x sy bits.
Mask ScaleMask(const Mask& mask, int sx, int sy);
// The mask grown by `by` pixels on every side (8 neighbours), with room added around it.
Mask GrowMask(const Mask& mask, int by);
// Paints the set bits of the mask with its top-left at (x, y); `shade` gets the canvas pixel
// and the position inside the mask.
void PaintMask(Canvas& canvas, const Mask& mask, int x, int y,
               const std::function<std::uint8_t(int cx, int cy, int mx, int my)>& shade);
void PaintMask(Canvas& canvas, const Mask& mask, int x, int y, std::uint8_t colour);

// A small deterministic random generator for textures (same numbers on every build).
class TextureRandom {
 public:
  explicit TextureRandom(std::uint32_t seed) : state_(seed ? seed : 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  double Unit() { return static_cast<double>(Next() & 0xFFFFFF) / 16777216.0; }

 private:
  std::uint32_t state_;
};

}  // namespace tipsnake::kit

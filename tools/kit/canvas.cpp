/*
 * Draws pictures of palette indexes in memory, stored row by row with one byte a pixel. Rectangles
 * clip their loops to the canvas, while lines, blits and masks go through Set, which drops what
 * falls outside. Ellipses and polygons go through FillShape, which asks a test about the centre of
 * each pixel. The dither functions turn a smooth level into palette indexes by pixel position, so
 * they can serve as the shade of a shape or mask.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace tipsnake::kit {

Canvas::Canvas(int width, int height, std::uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

// Throws when the pixels are not exactly width * height, so that Offset stays valid for the new
// canvas.
Canvas Canvas::FromPixels(int width, int height, const Bytes& pixels) {
  Canvas canvas(width, height);
  if (pixels.size() != canvas.pixels_.size()) throw KitError("pixel count does not match the size");
  canvas.pixels_ = pixels;
  return canvas;
}

// The limits are clipped before the loop, so the pixels can be written unchecked. Corners in the
// wrong order, or a rectangle wholly outside, draw nothing.
void Canvas::FillRect(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) pixels_[Offset(x, y)] = colour;
}

void Canvas::FrameRect(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  FillRect(x0, y0, x1, y0, colour);
  FillRect(x0, y1, x1, y1, colour);
  FillRect(x0, y0, x0, y1, colour);
  FillRect(x1, y0, x1, y1, colour);
}

// Draws rings from the outside in. The dark edges start one pixel further on, so the top-right and
// bottom-left corners stay light and the bottom-right one is dark.
void Canvas::Bevel(int x0, int y0, int x1, int y1, std::uint8_t light, std::uint8_t dark, int thickness) {
  for (int i = 0; i < thickness; ++i) {
    FillRect(x0 + i, y0 + i, x1 - i, y0 + i, light);
    FillRect(x0 + i, y0 + i, x0 + i, y1 - i, light);
    FillRect(x0 + i + 1, y1 - i, x1 - i, y1 - i, dark);
    FillRect(x1 - i, y0 + i + 1, x1 - i, y1 - i, dark);
  }
}

// Bresenham's algorithm in whole numbers, both ends included. `dy` is kept negative so that one
// error term serves all directions. From (0, 0) to (3, 1) the error starts at 3 - 1 = 2 and the
// pixels are (0,0), (1,0), (2,1), (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    // Taken once before both tests, so that one round can step in x and y together for a diagonal
    // move.
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, std::uint8_t colour) {
  FillShape(
      [&](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
      },
      [&](int, int) { return colour; });
}

void Canvas::FillPolygon(const std::vector<Point>& corners, std::uint8_t colour) {
  FillShape(
      [&](double x, double y) {
        // Even-odd rule: each edge crossed to the right of the point flips the answer, so
        // overlapping parts of a polygon can cancel out.
        bool inside = false;
        // `j` trails `i` and starts at the last corner, which closes the outline. Without corners
        // the loop does not run and nothing is inside.
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
          const Point a = corners[i], b = corners[j];
          // The first test fails for a level edge, so the division by b.y - a.y is not reached
          // with zero.
          if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
      },
      [&](int, int) { return colour; });
}

void Canvas::Paint(int x0, int y0, int x1, int y1,
                   const std::function<std::optional<std::uint8_t>(int, int)>& paint) {
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x)
      if (const auto colour = paint(x, y)) pixels_[Offset(x, y)] = *colour;
}

void Canvas::FillShape(const std::function<bool(double, double)>& inside,
                       const std::function<std::uint8_t(int, int)>& shade) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (inside(x + 0.5, y + 0.5)) pixels_[Offset(x, y)] = shade(x, y);
}

// Goes through Set, so the source may hang over any edge, also at a negative position.
void Canvas::Blit(const Canvas& source, int x, int y, std::optional<std::uint8_t> skip) {
  for (int sy = 0; sy < source.height(); ++sy)
    for (int sx = 0; sx < source.width(); ++sx) {
      const std::uint8_t c = source.At(sx, sy);
      if (!skip || c != *skip) Set(x + sx, y + sy, c);
    }
}

void Canvas::Recolour(int x0, int y0, int x1, int y1, std::uint8_t from, std::uint8_t to) {
  Paint(x0, y0, x1, y1, [&](int x, int y) -> std::optional<std::uint8_t> {
    // At does not check its position; Paint passes only pixels on the canvas.
    if (At(x, y) == from) return to;
    return std::nullopt;
  });
}

double DitherThreshold(int x, int y) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step keeps thresholds between 0.5 / 16 = 0.03125 and 15.5 / 16 = 0.96875, so a level
  // of 0 exceeds none of them and a level of 1 all.
  return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

// With t = 0.5 and four colours the level is 1.5: pixel (0, 0), threshold 0.03125, takes first +
// 2, and pixel (1, 0), threshold 0.53125, takes first + 1.
std::uint8_t DitheredShade(double t, int x, int y, int first, int count) {
  const double level = std::clamp(t, 0.0, 1.0) * (count - 1);
  int base = static_cast<int>(std::floor(level));
  if (level - base > DitherThreshold(x, y)) ++base;
  return static_cast<std::uint8_t>(first + std::clamp(base, 0, count - 1));
}

std::uint8_t DitheredMix(double t, int x, int y, std::uint8_t a, std::uint8_t b) {
  // At t = 0.25 four of the sixteen thresholds lie below it, so a quarter of the pixels get `b`.
  return t > DitherThreshold(x, y) ? b : a;
}

Mask ScaleMask(const Mask& mask, int sx, int sy) {
  Mask scaled = Mask::Empty(mask.width * sx, mask.height * sy);
  for (int y = 0; y < scaled.height; ++y)
    for (int x = 0; x < scaled.width; ++x)
      if (mask.At(x / sx, y / sy)) scaled.Set(x, y);
  return scaled;
}

// Everything moves right and down by `by`, so the result must be painted at (x - by, y - by) to
// lie round the original at (x, y).
Mask GrowMask(const Mask& mask, int by) {
  Mask grown = Mask::Empty(mask.width + 2 * by, mask.height + 2 * by);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      if (mask.At(x, y))
        for (int dy = -by; dy <= by; ++dy)
          for (int dx = -by; dx <= by; ++dx) grown.Set(x + by + dx, y + by + dy);
  return grown;
}

void PaintMask(Canvas& canvas, const Mask& mask, int x, int y,
               const std::function<std::uint8_t(int, int, int, int)>& shade) {
  // `shade` is called before Set clips, so it must accept canvas positions outside the canvas.
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx)
      if (mask.At(mx, my)) canvas.Set(x + mx, y + my, shade(x + mx, y + my, mx, my));
}

void PaintMask(Canvas& canvas, const Mask& mask, int x, int y, std::uint8_t colour) {
  PaintMask(canvas, mask, x, y, [colour](int, int, int, int) { return colour; });
}

}  // namespace tipsnake::kit

/*
 * Turns brightness levels into palette indices, by dithering or by rounding, and builds the shaded
 * titles and gradients of the pictures on top of that.
 */
#include "picture_helpers.h"

#include <algorithm>

namespace tipsnake::kit {

std::uint8_t Shades::Pick(double t, int x, int y) const {
  const int count = static_cast<int>(colours.size());
  // The whole part picks a colour, the fraction the share of pixels that take the next one: with
  // three colours, 0.3 gives level 0.6, a mix of the first two.
  const double level = std::clamp(t, 0.0, 1.0) * (count - 1);
  int base = static_cast<int>(level);
  if (level - base > DitherThreshold(x, y)) ++base;
  return colours[static_cast<std::size_t>(std::clamp(base, 0, count - 1))];
}

std::uint8_t Shades::Plain(double t) const {
  const int count = static_cast<int>(colours.size());
  return colours[static_cast<std::size_t>(std::clamp(static_cast<int>(std::clamp(t, 0.0, 1.0) * (count - 1) + 0.5), 0, count - 1))];
}

int CentredX(const Mask& mask, int centre) { return centre - mask.width / 2; }

void DrawTitle(Canvas& canvas, const Mask& text, int x, int y, Ramp fill, std::uint8_t outline, std::uint8_t shadow,
               int shadowOffset) {
  // Grown by one pixel on each side, hence the x - 1 and y - 1; shadow, outline and letters must
  // be painted in this order.
  const Mask around = GrowMask(text, 1);
  PaintMask(canvas, around, x - 1 + shadowOffset, y - 1 + shadowOffset, shadow);
  PaintMask(canvas, around, x - 1, y - 1, outline);
  int top = text.height, bottom = 0;
  for (int my = 0; my < text.height; ++my)
    for (int mx = 0; mx < text.width; ++mx)
      if (text.At(mx, my)) {
        top = std::min(top, my);
        bottom = std::max(bottom, my);
      }
  // Shades between the first and last inked rows; 1 avoids dividing by zero for flat or empty
  // text.
  const double span = bottom > top ? bottom - top : 1;
  PaintMask(canvas, text, x, y, [&](int cx, int cy, int, int my) { return fill.Pick(1.0 - (my - top) / span, cx, cy); });
}

void VerticalGradient(Canvas& canvas, int x0, int y0, int x1, int y1, Ramp ramp, double top, double bottom) {
  const double span = y1 > y0 ? y1 - y0 : 1;
  canvas.Paint(x0, y0, x1, y1, [&](int x, int y) -> std::optional<std::uint8_t> {
    return ramp.Pick(top + (bottom - top) * (y - y0) / span, x, y);
  });
}

}  // namespace tipsnake::kit

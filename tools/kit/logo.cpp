// The intro logo, in three colours on black that the intro brings up as greys: 255 stays from
// the first ramp on, 253 shows only until the second ramp ends, 254 comes with the second.
// A snake biting its own tail rings a cocktail glass over the studio's name. In the first
// ramp the glass is full (253); in the second the drink is gone, a straw leads from the glass
// to the snake's mouth and "presents" appears (254).
#include "logo.h"

#include <cmath>
#include <numbers>

#include "canvas.h"
#include "game_text.h"
#include "picture_helpers.h"
#include "snake_drawing.h"

namespace tipsnake::kit {

namespace {

constexpr std::uint8_t kBlack = 0, kUntilSecond = 253, kFromSecond = 254, kAlways = 255;
constexpr double kCentreX = 160, kCentreY = 74;

void DrawGlass(Canvas& canvas) {
  constexpr double rimY = 44, rimHalf = 30, bottomY = 84, footY = 108;
  // The drink, grey by dithering: a full glass.
  canvas.FillShape(
      [&](double x, double y) {
        return y > rimY + 5 && y < bottomY - 1 && std::abs(x - kCentreX) < rimHalf * (bottomY - y) / (bottomY - rimY) - 2;
      },
      [&](int x, int y) { return DitheredMix(0.55 - 0.3 * (y - rimY) / (bottomY - rimY), x, y, kBlack, kUntilSecond); });
  for (double y = rimY; y <= bottomY; y += 0.2) {
    const double half = rimHalf * (bottomY - y) / (bottomY - rimY);
    for (double side : {-1.0, 1.0}) {
      canvas.Set(static_cast<int>(kCentreX + side * half), static_cast<int>(y), kAlways);
      canvas.Set(static_cast<int>(kCentreX + side * half - side), static_cast<int>(y), kAlways);
    }
  }
  canvas.FillRect(static_cast<int>(kCentreX - rimHalf), static_cast<int>(rimY), static_cast<int>(kCentreX + rimHalf),
                  static_cast<int>(rimY) + 1, kAlways);
  canvas.FillRect(static_cast<int>(kCentreX) - 1, static_cast<int>(bottomY), static_cast<int>(kCentreX),
                  static_cast<int>(footY), kAlways);
  canvas.FillEllipse(kCentreX, footY + 1, 16, 2.5, kAlways);
  // The straw: in the empty glass, up to the snake's mouth.
  for (double t = 0.0; t <= 1.0; t += 0.004) {
    const double x = kCentreX - 6 + t * 40, y = bottomY - 8 - t * 56;
    canvas.Set(static_cast<int>(x), static_cast<int>(y), kFromSecond);
    canvas.Set(static_cast<int>(x) + 1, static_cast<int>(y), kFromSecond);
  }
}

void DrawRingSnake(Canvas& canvas) {
  // Round the glass, from the head at the top right back to the tail under its chin.
  std::vector<Point> path;
  for (int i = 0; i <= 24; ++i) {
    const double a = -1.05 - i * (2 * std::numbers::pi - 0.5) / 24;
    path.push_back({kCentreX + 58 * std::cos(a), kCentreY + 44 * std::sin(a)});
  }
  const SnakeLook look{Shades{kBlack, kAlways, kAlways}, Shades{kBlack, kBlack, kAlways}, kAlways, kAlways, kBlack, kAlways, kAlways};
  DrawSnake(canvas, path, 8.0, look);
}

}  // namespace

Bytes BuildLogo() {
  Canvas canvas = Canvas::Screen(kBlack);
  DrawGlass(canvas);
  DrawRingSnake(canvas);
  const Mask studio = TitleTextMask("Quorndelvik", 3, 3, 1, 1);
  PaintMask(canvas, studio, CentredX(studio, 160), 130, kAlways);
  const Mask presents = TitleTextMask("presents", 2, 2, 0, 2);
  PaintMask(canvas, presents, CentredX(presents, 160), 168, kFromSecond);
  return canvas.pixels();
}

}  // namespace tipsnake::kit

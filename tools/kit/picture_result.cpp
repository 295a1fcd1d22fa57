// Picture 0, the result screen. It is shown only with the game palette, so it is drawn in the
// game colours 1..34 and the (here still) snake ramp 199..219, on black. The banner "New high
// score" waits in 50..67, one colour for each of its 18 parts from left to right (the sign's
// frame lights with the first star), black until the screen flashes them white one after the
// other, like neon switched on.
// The name request and the box of the name row are in 68, lit only when a name is asked for.
// The middle stays black for the orbiting sprites and the promille text.
#include <cmath>
#include <numbers>

#include "picture_helpers.h"
#include "pictures.h"
#include "snake_drawing.h"
#include "sprites.h"

namespace tipsnake::kit {

namespace {

constexpr std::uint8_t kBannerFirst = 50, kNameRequest = 68;
constexpr Ramp kBlueRamp{199, 11};  // pure blue up to white
constexpr std::uint8_t kShelfTop = 24, kShelf = 31, kShelfShade = 17;

// A five-pointed star.
std::vector<Point> Star(double cx, double cy, double r) {
  std::vector<Point> corners;
  for (int i = 0; i < 10; ++i) {
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5, radius = i % 2 ? r * 0.45 : r;
    corners.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return corners;
}

void DrawFrame(Canvas& canvas) {
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t c = kBlueRamp.Plain(i / 3.0 * 0.9);
    canvas.FrameRect(i, i, kScreenWidth - 1 - i, kScreenHeight - 1 - i, c);
  }
  canvas.FrameRect(5, 5, kScreenWidth - 6, kScreenHeight - 6, kBlueRamp.Plain(0.3));
}

// The sign of the banner: all of it, its frame too, in the colours that stay black until the
// flash, so a result that earns no place shows no trace of it.
void DrawBanner(Canvas& canvas) {
  canvas.FrameRect(9, 9, kScreenWidth - 10, 39, kBannerFirst);
  canvas.FrameRect(11, 11, kScreenWidth - 12, 37, kBannerFirst);
  const auto letters = TitleLetters("New high score", 2, 2, 1, 1);
  const int width = letters.back().x + letters.back().mask.width;
  const int left = (kScreenWidth - width) / 2, top = 10;
  std::uint8_t part = kBannerFirst;
  for (int i = 0; i < 3; ++i) canvas.FillPolygon(Star(left - 44 + i * 13, 24, 5.5), part++);
  for (const PlacedLetter& letter : letters) PaintMask(canvas, letter.mask, left + letter.x, top, part++);
  for (int i = 0; i < 3; ++i) canvas.FillPolygon(Star(left + width + 18 + i * 13, 24, 5.5), part++);
}

// Thin lines above and below the promille text, bright in the middle.
void DrawTextLines(Canvas& canvas) {
  for (int y : {76, 91})
    for (int x = 62; x <= 228; ++x) canvas.Set(x, y, kBlueRamp.Plain(1.0 - std::abs(x - 145) / 90.0));
}

void DrawNameRequest(Canvas& canvas) {
  const Mask request = LargeTextMask("Enter your name");
  PaintMask(canvas, request, CentredX(request, 160), 148, kNameRequest);
  canvas.FrameRect(124, 161, 196, 176, kNameRequest);
  canvas.FrameRect(122, 159, 198, 178, kNameRequest);
}

// Two little shelves of drinks in the bottom corners (only sprites drawn in game colours:
// 94 is not lit on this screen).
void DrawShelves(Canvas& canvas, const SpriteBlocks& sprites) {
  for (int left : {14, 236}) {
    canvas.FillRect(left, 186, left + 69, 187, kShelfTop);
    canvas.FillRect(left, 188, left + 69, 190, kShelf);
    canvas.FillRect(left + 2, 191, left + 67, 191, kShelfShade);
  }
  DrawSprite(canvas, sprites, 5, 18, 160);
  DrawSprite(canvas, sprites, 1, 48, 167);
  DrawSprite(canvas, sprites, 2, 64, 167);
  DrawSprite(canvas, sprites, 4, 242, 167);
  DrawSprite(canvas, sprites, 3, 258, 167);
  DrawSprite(canvas, sprites, 1, 280, 167);
}

// Our snake, asleep under the name row.
void DrawTheSnake(Canvas& canvas) {
  const SnakeLook look{Shades{9, 16, 25, 26, 27, 28}, Shades{9, 9, 16}, 0, 8, 0, 22, 32};
  std::vector<Point> path;
  for (int i = 0; i <= 10; ++i) path.push_back({206.0 - i * 9.5, 185.0 + 2.0 * std::sin(i * 1.2)});
  DrawSnake(canvas, path, 4.0, look);
}

}  // namespace

Picture BuildResultPicture(const SpriteBlocks& sprites) {
  Canvas canvas = Canvas::Screen(0);
  DrawFrame(canvas);
  DrawBanner(canvas);
  DrawTextLines(canvas);
  DrawNameRequest(canvas);
  DrawShelves(canvas, sprites);
  DrawTheSnake(canvas);
  // The palette block is never loaded by the game; it holds the screen's colours with each
  // banner part in a colour of its own, so an image editor shows the order they light in.
  ColourTable colours = ResultScreenPalette();
  colours.Ramp(50, 67, {{63, 0, 0}, {63, 63, 0}, {0, 63, 0}, {0, 63, 63}, {0, 0, 63}, {63, 0, 63}});
  colours[kNameRequest] = {63, 50, 0};
  colours[255] = {0, 0, 0};
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

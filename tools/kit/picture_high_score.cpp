// Picture 3, the high-score screen: the back bar. Shelves of bottles left and right, and in
// the middle a card pinned to the wall on which the ten rows are written. The rows' part of the
// card (130..193, 50..145) is plain paper; the screen writes the rows in 254 and 10, which
// the picture leaves unused. The title is in 255 and 253, which the screen makes white and
// dark grey.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "picture_helpers.h"
#include "pictures.h"

namespace tipsnake::kit {

namespace {

constexpr Ramp kWall{20, 16};
constexpr Ramp kWood{36, 16};
constexpr std::array<Ramp, 4> kBottleGlass{{{52, 12}, {64, 12}, {76, 12}, {88, 12}}};
constexpr Ramp kPaper{100, 8};
constexpr std::uint8_t kTablePaper = 106, kInk = 108, kInkLight = 109, kPinRed = 112, kPinLight = 113;
constexpr std::uint8_t kLabelColour = 114, kCardShadow = 115;
constexpr std::uint8_t kShown255 = 255, kShown253 = 253;

void SetColours(ColourTable& colours) {
  colours[0] = {0, 0, 0};
  colours.Ramp(kWall.first, kWall.first + kWall.count - 1, {{3, 5, 6}, {8, 13, 14}, {14, 20, 19}});
  colours.Ramp(kWood.first, kWood.first + kWood.count - 1, {{8, 4, 2}, {26, 14, 6}, {44, 28, 14}, {54, 40, 24}});
  const Rgb6 glass[4][2] = {{{2, 10, 3}, {30, 56, 26}}, {{12, 5, 0}, {63, 42, 12}}, {{10, 12, 14}, {56, 60, 63}}, {{12, 0, 4}, {62, 22, 28}}};
  for (std::size_t i = 0; i < 4; ++i)
    colours.Ramp(kBottleGlass[i].first, kBottleGlass[i].first + kBottleGlass[i].count - 1, {glass[i][0], glass[i][1]});
  colours.Ramp(kPaper.first, kPaper.first + kPaper.count - 1, {{34, 30, 22}, {58, 55, 44}, {63, 62, 54}});
  colours[kInk] = {26, 12, 4};
  colours[kInkLight] = {40, 24, 12};
  colours[kPinRed] = {50, 4, 6};
  colours[kPinLight] = {63, 40, 40};
  colours[kLabelColour] = {60, 52, 30};
  colours[kCardShadow] = {1, 2, 3};
  // What the screen sets: the rows' colours and the two colours of the title.
  colours[10] = {63, 0, 63};
  colours[254] = {10, 15, 63};
  colours[kShown253] = {20, 23, 26};
  colours[kShown255] = {63, 63, 63};
}

void DrawWall(Canvas& canvas) {
  canvas.Paint(0, 0, kScreenWidth - 1, kScreenHeight - 1, [&](int x, int y) -> std::optional<std::uint8_t> {
    const double planks = std::abs(std::sin((x + 3) * std::numbers::pi / 26.0));  // vertical boards
    const double light = 1.0 - std::hypot((x - 160) / 220.0, (y - 90) / 160.0);
    return kWall.Pick(0.15 + 0.6 * light + 0.18 * planks, x, y);
  });
  for (int x = 10; x < kScreenWidth; x += 26) canvas.FillRect(x, 0, x, kScreenHeight - 1, kWall.Plain(0.0));
}

// A bottle: a body, shoulders, a neck and a cap, lit from the left.
void DrawBottle(Canvas& canvas, int x, int bottom, int height, int width, Ramp glass, int style) {
  const double cx = x + width / 2.0, neckHalf = style == 2 ? 2.0 : 1.6;
  const int shoulder = bottom - static_cast<int>(height * (style == 1 ? 0.72 : 0.58));
  const int neckTop = bottom - height;
  const auto inside = [&](double px, double py, double grow) {
    if (py > bottom + grow || py < neckTop - grow) return false;
    double half = width / 2.0;
    if (py < shoulder) {
      const double t = std::clamp((shoulder - py) / 6.0, 0.0, 1.0);
      half = style == 1 ? (py < shoulder - 2 ? neckHalf : half) : half + (neckHalf - half) * std::sin(t * std::numbers::pi / 2);
    }
    return std::abs(px - cx) <= half + grow;
  };
  canvas.FillShape([&](double px, double py) { return inside(px, py, 1.0); }, [&](int, int) { return kCardShadow; });
  canvas.FillShape(
      [&](double px, double py) { return inside(px, py, 0.0); },
      [&](int px, int py) {
        const double across = (px + 0.5 - cx) / (width / 2.0);
        const double shine = std::abs(across + 0.5) < 0.16 ? 0.5 : 0.0;
        return glass.Pick(0.5 - 0.4 * across + shine - (py < shoulder ? 0.08 : 0.0), px, py);
      });
  canvas.FillRect(static_cast<int>(cx - neckHalf), neckTop - 2, static_cast<int>(cx + neckHalf - 0.5), neckTop, kPinRed);
  if (style != 2) canvas.FillRect(x + 1, bottom - height / 3, x + width - 2, bottom - height / 6, kPaper.Plain(0.8));
}

void DrawShelves(Canvas& canvas, int left, int right) {
  TextureRandom random(static_cast<std::uint32_t>(0xB0771E + left));
  for (int shelf : {62, 116, 170}) {
    int x = left + 2;
    while (true) {
      const int width = 8 + random.Below(5), height = 26 + random.Below(18);
      if (x + width > right - 2) break;
      // The two draws are made one after the other (the last argument's first, as the data set
      // has always been drawn), so every compiler builds the same picture.
      const int style = random.Below(3);
      const int glass = random.Below(4);
      DrawBottle(canvas, x, shelf - 1, height, width, kBottleGlass[static_cast<std::size_t>(glass)], style);
      x += width + 2 + random.Below(3);
    }
    canvas.FillRect(left, shelf, right, shelf + 2, kWood.Plain(0.85));
    canvas.FillRect(left, shelf + 3, right, shelf + 5, kWood.Plain(0.45));
    canvas.FillRect(left, shelf + 6, right, shelf + 7, kCardShadow);
  }
}

void DrawCard(Canvas& canvas) {
  constexpr int left = 104, top = 30, right = 215, bottom = 162;
  canvas.FillRect(left + 3, top + 3, right + 3, bottom + 3, kCardShadow);
  canvas.Paint(left, top, right, bottom, [&](int x, int y) -> std::optional<std::uint8_t> {
    const int edge = std::min({x - left, right - x, y - top, bottom - y});
    if (edge == 0) return kPaper.Plain(0.2);
    if (edge < 4) return kPaper.Pick(0.55 + 0.08 * edge, x, y);
    return kTablePaper;
  });
  // Headings and the numbers of the rows, in brown ink.
  PaintMask(canvas, SmallTextMask("Name"), 130, 40, kInk);
  PaintMask(canvas, SmallTextMask("Promille"), 162, 40, kInk);
  canvas.FillRect(112, 46, 207, 46, kInkLight);
  for (int row = 1; row <= 10; ++row) {
    const std::string number = std::to_string(row) + ".";
    PaintMask(canvas, SmallTextMask(number), 127 - static_cast<int>(number.size()) * 4, 40 + 10 * row, kInkLight);
  }
  canvas.FillRect(112, 151, 207, 151, kInkLight);
  for (int x : {left + 6, right - 6}) {
    canvas.FillEllipse(x + 0.5, top + 5.5, 3, 3, kPinRed);
    canvas.Set(x - 1, top + 4, kPinLight);
  }
}

void DrawTitle(Canvas& canvas) {
  const Mask title = TitleTextMask("Hall of fame", 2, 2, 1, 2);
  const int x = CentredX(title, kScreenWidth / 2);
  PaintMask(canvas, GrowMask(title, 1), x + 1, 3, kShown253);
  PaintMask(canvas, title, x, 2, kShown255);
  const Mask hint = SmallTextMask("Press a key");
  PaintMask(canvas, hint, CentredX(hint, kScreenWidth / 2), 188, kLabelColour);
}

}  // namespace

Picture BuildHighScorePicture(const SpriteBlocks& /*sprites*/) {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  SetColours(colours);
  DrawWall(canvas);
  DrawShelves(canvas, 4, 96);
  DrawShelves(canvas, 224, 316);
  DrawCard(canvas);
  DrawTitle(canvas);
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

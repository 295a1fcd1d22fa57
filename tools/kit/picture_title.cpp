// Picture 1, the title: late evening in the bar. The snake lies coiled on the counter and leans
// towards a giant cocktail; the name of the game shines above in gold.
#include <cmath>

#include "picture_helpers.h"
#include "pictures.h"
#include "snake_drawing.h"

namespace tipsnake::kit {

namespace {

// Each ramp is a first palette index and a count, packed without gaps: kNight fills 1 to 24, kGold
// starts at 25, and kCounter ends at 112, just before kOutline. Lengthening one means moving all
// that follow.
constexpr Ramp kNight{1, 24};
constexpr Ramp kGold{25, 16};
constexpr Ramp kSnakeGreen{41, 16};
constexpr Ramp kMarkings{57, 8};
constexpr Ramp kGlass{65, 16};
constexpr Ramp kDrink{81, 16};
constexpr Ramp kCounter{97, 16};
constexpr std::uint8_t kOutline = 113, kEyeWhite = 114, kPupil = 115, kTongue = 116, kCheek = 117;
constexpr std::uint8_t kOliveDark = 118, kOliveLight = 119, kHint = 120, kShadow = 121, kCherry = 122;

// Each list holds the colour stops from the dark end to the bright end, with components from 0 to
// 63. The last index of a ramp is first + count - 1, so kGold spans 25 to 40.
void SetColours(ColourTable& colours) {
  colours.Ramp(kNight.first, kNight.first + kNight.count - 1, {{2, 1, 8}, {8, 3, 20}, {24, 6, 26}, {40, 14, 22}});
  colours.Ramp(kGold.first, kGold.first + kGold.count - 1, {{24, 10, 0}, {46, 28, 4}, {60, 50, 16}, {63, 63, 48}});
  colours.Ramp(kSnakeGreen.first, kSnakeGreen.first + kSnakeGreen.count - 1,
               {{2, 10, 2}, {8, 26, 4}, {22, 44, 8}, {44, 58, 20}, {60, 63, 46}});
  colours.Ramp(kMarkings.first, kMarkings.first + kMarkings.count - 1, {{1, 6, 4}, {6, 22, 14}, {18, 36, 20}});
  colours.Ramp(kGlass.first, kGlass.first + kGlass.count - 1, {{10, 12, 20}, {30, 34, 44}, {52, 56, 62}, {63, 63, 63}});
  colours.Ramp(kDrink.first, kDrink.first + kDrink.count - 1, {{0, 10, 24}, {0, 30, 44}, {10, 52, 58}, {44, 63, 63}});
  colours.Ramp(kCounter.first, kCounter.first + kCounter.count - 1, {{8, 3, 1}, {24, 11, 4}, {40, 22, 9}, {52, 34, 16}});
  colours[kOutline] = {1, 1, 2};
  colours[kEyeWhite] = {62, 62, 58};
  colours[kPupil] = {2, 2, 4};
  colours[kTongue] = {60, 6, 10};
  colours[kCheek] = {60, 26, 30};
  colours[kOliveDark] = {14, 24, 2};
  colours[kOliveLight] = {34, 46, 10};
  colours[kHint] = {40, 34, 54};
  colours[kShadow] = {3, 1, 4};
  colours[kCherry] = {56, 2, 8};
  colours[255] = {0, 0, 0};
}

void DrawBackdrop(Canvas& canvas) {
  VerticalGradient(canvas, 0, 0, kScreenWidth - 1, 150, kNight, 0.0, 1.0);
  // Soft round lights far away in the bar.
  TextureRandom random(0x7171);
  // The draws from `random` follow the order cx, cy, r, so swapping them or adding one in between
  // moves every later light.
  for (int i = 0; i < 9; ++i) {
    const double cx = 20 + random.Below(280), cy = 60 + random.Below(70), r = 6 + random.Below(8);
    canvas.FillShape([&](double x, double y) { return std::hypot(x - cx, y - cy) < r; },
                     [&](int x, int y) {
                       const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
                       // The same 0 to 1 rise as the gradient behind. The added light is 0.35 at
                       // the centre and falls to 0 at the rim, so a disc melts into the backdrop
                       // without an edge.
                       const double base = (y / 150.0);
                       return kNight.Pick(base + 0.35 * (1.0 - d * d), x, y);
                     });
  }
  // The counter: polished wood, its edge catching the light.
  canvas.Paint(0, 151, kScreenWidth - 1, kScreenHeight - 1, [&](int x, int y) -> std::optional<std::uint8_t> {
    if (y <= 153) return kCounter.Plain(y == 151 ? 1.0 : 0.8);
    // The inner sine bends the grain lines as x changes; without it they would be straight rows.
    const double grain = std::sin(0.6 * y + 2.0 * std::sin(0.02 * x + 0.3 * y));
    // Zero just under the lit edge, so the wood darkens from about 0.55 towards 0.2 at the bottom,
    // give or take 0.1 for the grain.
    const double depth = (y - 154) / 46.0;
    return kCounter.Pick(0.55 - 0.35 * depth + 0.1 * grain, x, y);
  });
}

// A giant cocktail glass: a cone of blue drink on a stem, an olive on a stick, a cherry.
void DrawCocktail(Canvas& canvas, double cx) {
  const double rimY = 62, rimHalf = 46, bowlY = 122, footY = 148;
  // The shadow of the glass on the counter.
  canvas.FillEllipse(cx + 10, footY + 4, 34, 4, kCounter.Plain(0.1));
  // The half width shrinks from 47.5 at the rim to 1.5 at the bottom, where it meets the
  // three-pixel stem. The fill and the edge lines below repeat this formula, so all three must
  // change together.
  const auto inBowl = [&](double x, double y) {
    if (y < rimY || y > bowlY) return false;
    const double half = rimHalf * (bowlY - y) / (bowlY - rimY) + 1.5;
    return std::abs(x - cx) <= half;
  };
  canvas.FillShape([&](double x, double y) { return inBowl(x, y); },
                   [&](int x, int y) {
                     const double half = rimHalf * (bowlY - y) / (bowlY - rimY) + 1.5;
                     const double across = (x + 0.5 - cx) / half;  // -1..1
                     // The top nine rows are empty glass, brightest in the middle; the drink
                     // starts below them.
                     if (y < rimY + 9) return kGlass.Pick(0.2 + 0.4 * (1 - std::abs(across)), x, y);
                     // Brighter on the left and near the surface: at the left edge of the rim the
                     // sum is 1.2, at the lower right tip 0.05.
                     return kDrink.Pick(0.75 - 0.45 * across - 0.25 * (y - rimY) / (bowlY - rimY), x, y);
                   });
  // The glass: bright edges and a highlight down the left of the cone.
  for (double y = rimY; y <= bowlY; y += 0.25) {
    // The edge moves about 0.77 pixels a row, so each side stays an unbroken line. Drawn after the
    // fill, or the drink would cover it.
    const double half = rimHalf * (bowlY - y) / (bowlY - rimY) + 1.5;
    canvas.Set(static_cast<int>(cx - half), static_cast<int>(y), kGlass.Plain(0.95));
    canvas.Set(static_cast<int>(cx + half), static_cast<int>(y), kGlass.Plain(0.6));
    if (y > rimY + 10 && y < bowlY - 14) canvas.Set(static_cast<int>(cx - half * 0.7), static_cast<int>(y), kGlass.Plain(0.9));
  }
  // The dark ellipse inside the bright one leaves a ring, the opening of the glass. The third is
  // the drink's surface: 39.1 wide to each side where the cone is 40.6, so it stays inside the
  // edges.
  canvas.FillEllipse(cx, rimY, rimHalf + 1.5, 3.0, kGlass.Plain(0.85));
  canvas.FillEllipse(cx, rimY, rimHalf - 1.0, 1.6, kGlass.Plain(0.35));
  canvas.FillEllipse(cx, rimY + 9, rimHalf * 0.85, 2.0, kDrink.Plain(0.95));
  canvas.FillRect(static_cast<int>(cx) - 1, static_cast<int>(bowlY), static_cast<int>(cx) + 1, static_cast<int>(footY) - 2,
                  kGlass.Plain(0.7));
  // Repaints the leftmost of the stem's three columns as its highlight.
  canvas.FillRect(static_cast<int>(cx) - 1, static_cast<int>(bowlY), static_cast<int>(cx) - 1, static_cast<int>(footY) - 2,
                  kGlass.Plain(1.0));
  canvas.FillEllipse(cx, footY, 22, 3.5, kGlass.Plain(0.55));
  canvas.FillEllipse(cx - 2, footY - 1, 16, 1.5, kGlass.Plain(0.95));
  // An olive on a stick, and a cherry on the rim.
  canvas.Line(static_cast<int>(cx + 8), 100, static_cast<int>(cx + 30), 44, kCounter.Plain(0.9));
  // The stick passes about x = cx + 13.5 at this height, so the olive sits on it and hides that
  // stretch. The lighter ellipse, shifted up and left, leaves a dark rim at the lower right.
  canvas.FillEllipse(cx + 14, 86, 6, 5, kOliveDark);
  canvas.FillEllipse(cx + 13, 85, 4, 3, kOliveLight);
  canvas.Set(static_cast<int>(cx + 11), 83, kGlass.Plain(1.0));
  canvas.FillEllipse(cx - rimHalf + 6, rimY - 5, 6, 6, kCherry);
  canvas.FillEllipse(cx - rimHalf + 4, rimY - 7, 2, 2, kGlass.Plain(0.9));
  canvas.Line(static_cast<int>(cx - rimHalf + 6), static_cast<int>(rimY - 10), static_cast<int>(cx - rimHalf + 12),
              static_cast<int>(rimY - 22), kOliveDark);
}

void DrawTheSnake(Canvas& canvas) {
  // Filled by position in the order of SnakeLook's fields. The last five are all plain bytes, so a
  // swapped pair would still compile.
  const SnakeLook look{kSnakeGreen, kMarkings, kOutline, kEyeWhite, kPupil, kTongue, kCheek};
  // From the head, leaning towards the glass, down onto the counter and round in a coil.
  const std::vector<Point> path{{150, 96},  {132, 104}, {118, 122}, {112, 142}, {96, 160}, {64, 168},
                                {34, 162}, {24, 148},  {36, 138},  {62, 140},  {84, 150}, {92, 168},
                                {78, 184}, {48, 188},  {20, 182},  {8, 174}};
  // Painted before the snake, so that it only shows around the coil.
  canvas.FillEllipse(70, 180, 70, 12, kCounter.Plain(0.08));
  DrawSnake(canvas, path, 10.0, look);
}

void DrawTitleText(Canvas& canvas) {
  const Mask title = TitleTextMask("Tipsnake", 4, 4, 2, 1);
  // The version's place is taken from the title's right edge, so it follows when the title changes
  // width.
  const int x = CentredX(title, 148);
  DrawTitle(canvas, title, x, 3, kGold, kOutline, kShadow, 3);
  const Mask version = TitleTextMask("2.2", 3, 3, 1, 1);
  DrawTitle(canvas, version, x + title.width + 6, 12, kGold, kOutline, kShadow, 2);
  const Mask studio = LargeTextMask("A Quorndelvik game");
  // The grown mask goes first and one pixel further up and left, which makes it a dark rim around
  // the text. Subtracting the width keeps the right edge fixed however long the line is.
  PaintMask(canvas, GrowMask(studio, 1), 311 - studio.width, 187, kShadow);
  PaintMask(canvas, studio, 312 - studio.width, 188, kHint);
}

}  // namespace

// Paints from back to front, as each step covers what is already there: the glass stands before
// the lights, and the title is over everything. The canvas holds palette indices, so the colour
// table need only be ready by MakePicture.
Picture BuildTitlePicture(const SpriteBlocks& /*sprites*/) {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  SetColours(colours);
  DrawBackdrop(canvas);
  DrawCocktail(canvas, 232);
  DrawTheSnake(canvas);
  DrawTitleText(canvas);
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

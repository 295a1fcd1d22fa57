// Picture 4, the main menu: a night-blue backdrop, the title filled with the animated band, and
// a dark glass panel framed by running marquee lights, holding the four entries. The entries
// are drawn in 60..63 only, one colour each, since the menu lights them by those entries. The
// band 166..254 is animated by rotation; the menu mirrors 211..254 into 166..209, so the
// picture's palette holds that mirror already and nothing jumps at the first tick.
#include <algorithm>
#include <cmath>

#include "picture_helpers.h"
#include "pictures.h"
#include "snake_drawing.h"

namespace tipsnake::kit {

namespace {

constexpr Ramp kNight{1, 16};
constexpr Ramp kGold{17, 16};
constexpr Ramp kGlass{33, 8};
constexpr std::uint8_t kOutline = 41, kShadow = 42, kPanelEdgeLight = 43, kPanelEdgeDark = 44, kHint = 45;
constexpr std::array<std::uint8_t, 4> kEntryColours{60, 61, 62, 63};
constexpr std::array<std::string_view, 4> kEntryLabels{"Play", "Options", "Info", "Exit"};
constexpr int kBandFirst = 166, kBandLength = 89;
constexpr Ramp kSnakeGreen{64, 16};
constexpr Ramp kMarkings{80, 8};
constexpr Ramp kGlassShine{96, 8};
constexpr std::uint8_t kEyeWhite = 88, kPupil = 89, kTongue = 90, kCheek = 91, kFoam = 92, kFoamShade = 93;

void SetColours(ColourTable& colours) {
  colours.Ramp(kNight.first, kNight.first + kNight.count - 1, {{1, 1, 6}, {4, 3, 16}, {12, 4, 22}});
  colours.Ramp(kGold.first, kGold.first + kGold.count - 1, {{22, 10, 0}, {44, 28, 4}, {60, 50, 16}, {63, 63, 46}});
  colours.Ramp(kGlass.first, kGlass.first + kGlass.count - 1, {{2, 2, 8}, {6, 6, 18}});
  colours[kOutline] = {1, 0, 3};
  colours[kShadow] = {0, 0, 2};
  colours[kPanelEdgeLight] = {30, 30, 46};
  colours[kPanelEdgeDark] = {3, 3, 10};
  colours[kHint] = {22, 22, 40};
  for (std::uint8_t entry : kEntryColours) colours[entry] = {43, 43, 43};
  colours.Ramp(kSnakeGreen.first, kSnakeGreen.first + kSnakeGreen.count - 1,
               {{2, 8, 4}, {6, 22, 8}, {18, 40, 10}, {40, 56, 20}, {58, 63, 44}});
  colours.Ramp(kMarkings.first, kMarkings.first + kMarkings.count - 1, {{1, 4, 6}, {6, 18, 20}, {16, 32, 26}});
  colours.Ramp(kGlassShine.first, kGlassShine.first + kGlassShine.count - 1, {{12, 12, 28}, {40, 42, 58}, {63, 63, 63}});
  colours[kEyeWhite] = {62, 62, 58};
  colours[kPupil] = {2, 2, 4};
  colours[kTongue] = {60, 6, 10};
  colours[kCheek] = {60, 26, 30};
  colours[kFoam] = {63, 62, 56};
  colours[kFoamShade] = {46, 44, 40};
  // The band: from 210, a bright warm white, over gold and red to a deep purple at 254; the
  // menu mirrors it, so the band runs dark, bright, dark around the rotation.
  colours.Ramp(210, 254, {{63, 62, 52}, {63, 50, 14}, {58, 26, 4}, {42, 6, 14}, {18, 2, 24}, {5, 0, 10}});
  for (int j = 0; j <= 43; ++j) colours[166 + j] = colours[254 - j];
  colours[255] = {0, 0, 0};
}

std::uint8_t Band(int position) {
  return static_cast<std::uint8_t>(kBandFirst + ((position % kBandLength) + kBandLength) % kBandLength);
}

void DrawBackdrop(Canvas& canvas) {
  canvas.Paint(0, 0, kScreenWidth - 1, kScreenHeight - 1, [&](int x, int y) -> std::optional<std::uint8_t> {
    const double dx = (x - 160) / 200.0, dy = (y - 70) / 150.0;
    const double glow = 1.0 - std::sqrt(dx * dx + dy * dy);
    return kNight.Pick(0.1 + 0.8 * glow, x, y);
  });
  // A few stars.
  TextureRandom random(0x5747);
  for (int i = 0; i < 70; ++i) {
    const int x = random.Below(kScreenWidth), y = random.Below(kScreenHeight);
    canvas.Set(x, y, kNight.Plain(0.6 + 0.4 * random.Unit()));
  }
}

void DrawTitle(Canvas& canvas) {
  const Mask title = TitleTextMask("Tipsnake", 4, 4, 2, 1);
  const int x = CentredX(title, kScreenWidth / 2), y = 2;
  const Mask around = GrowMask(title, 2);
  PaintMask(canvas, around, x + 1, y + 2, kShadow);
  PaintMask(canvas, around, x - 2, y - 2, kOutline);
  // The band runs diagonally through the letters, so the light sweeps across them.
  PaintMask(canvas, title, x, y, [&](int cx, int cy, int, int) { return Band(cx + 2 * cy); });
  const Mask version = TitleTextMask("2.2", 2, 2, 1, 2);
  DrawTitle(canvas, version, x + title.width - version.width, y + 34, kGold, kOutline, kShadow, 1);
}

// The panel, its frame of marquee lights running round it, and the entries.
void DrawPanel(Canvas& canvas) {
  constexpr int left = 88, top = 66, right = 231, bottom = 183;
  canvas.FillRect(left + 4, top + 4, right + 4, bottom + 4, kShadow);
  // The lights: one palette step per pixel along the frame, so rotation runs them round.
  int step = 0;
  const auto light = [&](int x, int y) {
    canvas.Set(x, y, Band(step));
    ++step;
  };
  for (int ring = 0; ring < 3; ++ring) {
    step = ring * 6;
    for (int x = left + ring; x <= right - ring; ++x) light(x, top + ring);
    for (int y = top + ring + 1; y <= bottom - ring; ++y) light(right - ring, y);
    for (int x = right - ring - 1; x >= left + ring; --x) light(x, bottom - ring);
    for (int y = bottom - ring - 1; y > top + ring; --y) light(left + ring, y);
  }
  canvas.Bevel(left + 3, top + 3, right - 3, bottom - 3, kPanelEdgeDark, kPanelEdgeLight, 1);
  VerticalGradient(canvas, left + 4, top + 4, right - 4, bottom - 4, kGlass, 1.0, 0.0);
  for (std::size_t i = 0; i < kEntryLabels.size(); ++i) {
    const Mask label = TitleTextMask(kEntryLabels[i], 2, 2, 1, 2);
    const int x = CentredX(label, (left + right) / 2), y = top + 10 + static_cast<int>(i) * 26;
    PaintMask(canvas, GrowMask(label, 1), x + 1, y + 1, kShadow);
    PaintMask(canvas, label, x, y, kEntryColours[i]);
  }
}

// Our snake, coiled at the bottom left, looking up at the entries.
void DrawTheSnake(Canvas& canvas) {
  const SnakeLook look{kSnakeGreen, kMarkings, kOutline, kEyeWhite, kPupil, kTongue, kCheek};
  const std::vector<Point> path{{62, 108}, {48, 116}, {40, 132}, {46, 150}, {62, 164}, {70, 178},
                                {56, 190}, {30, 188}, {16, 176}, {22, 162}, {40, 170}, {40, 196}};
  DrawSnake(canvas, path, 8.0, look);
}

// A tall glass on the right whose drink glows: its rings of light climb through it, one
// palette step per tick, like the lights round the panel.
void DrawGlowingGlass(Canvas& canvas) {
  constexpr double cx = 274, top = 100, bottom = 186;
  const auto half = [&](double y) { return 23.0 - 4.0 * (y - top) / (bottom - top); };
  const auto inGlass = [&](double x, double y, double grow) {
    const double corner = y > bottom - 5 ? (y - (bottom - 5)) * 0.8 : 0.0;  // rounded bottom edge
    return y >= top - grow && y <= bottom + grow && std::abs(x - cx) <= half(y) + grow - corner;
  };
  canvas.FillEllipse(cx + 5, bottom + 4, 26, 4, kShadow);
  canvas.FillShape([&](double x, double y) { return inGlass(x, y, 1.0); }, [&](int, int) { return kOutline; });
  canvas.FillShape([&](double x, double y) { return inGlass(x, y, 0.0); },
                   [&](int x, int y) { return Band(static_cast<int>(-2.0 * y + 4.0 * std::sin((x - cx) / 6.0))); });
  // A head of foam with a bubbly top, spilling a little over the rim.
  const auto inFoam = [&](double x, double y, double grow) {
    const double edge = top - 4 + 1.6 * (1 + std::sin((x - cx) * 0.95)) - grow;
    return y >= edge && y <= top + 10 + grow && std::abs(x - cx) <= half(y) + 1.5 + grow;
  };
  canvas.FillShape([&](double x, double y) { return inFoam(x, y, 1.0); }, [&](int, int) { return kOutline; });
  canvas.FillShape([&](double x, double y) { return inFoam(x, y, 0.0); },
                   [&](int x, int y) { return DitheredMix(std::clamp((y - top + 3) / 16.0, 0.0, 1.0), x, y, kFoam, kFoamShade); });
  // The glass: a bright shine down the left, a duller edge on the right, a thick base.
  for (int y = static_cast<int>(top) + 12; y < static_cast<int>(bottom) - 5; ++y) {
    const int x = static_cast<int>(cx - half(y) + 3);
    canvas.Set(x, y, kGlassShine.Plain(1.0));
    canvas.Set(x + 1, y, kGlassShine.Plain(0.6));
    canvas.Set(static_cast<int>(cx + half(y) - 2), y, kGlassShine.Plain(0.4));
  }
  canvas.FillShape([&](double x, double y) { return inGlass(x, y, 0.0) && y > bottom - 4; },
                   [&](int x, int y) { return kGlassShine.Pick(0.55, x, y); });
}

}  // namespace

Picture BuildMenuPicture(const SpriteBlocks& /*sprites*/) {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  SetColours(colours);
  DrawBackdrop(canvas);
  DrawTitle(canvas);
  DrawPanel(canvas);
  DrawTheSnake(canvas);
  DrawGlowingGlass(canvas);
  const Mask hint = SmallTextMask("Cursor keys and Enter");
  PaintMask(canvas, hint, CentredX(hint, kScreenWidth / 2), 191, kHint);
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

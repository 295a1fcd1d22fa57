// Picture 2, the playfield: a bar top of dark leather inside a brass rail and a polished wooden
// frame. Everything from the rail outwards is drawn in deadly colours (220 and up), so the
// snake can never leave the bar; four brass studs on the bar are obstacles of the same kind.
// The floor is one plain colour (0), which the opaque item sprites use as their background too.
// Below the rail the frame holds the inset readout panel in colour 33.
#include <cmath>

#include "picture_helpers.h"
#include "pictures.h"

namespace tipsnake::kit {

namespace {

// The bar top, inside the rail.
constexpr int kFloorLeft = 20, kFloorTop = 30, kFloorRight = 299, kFloorBottom = 181;
constexpr int kRailWidth = 4;

// Colours of this picture (the game writes 1..34, 94, 100 and 199..219 over its palette).
constexpr std::uint8_t kFloor = 0;
constexpr std::uint8_t kFloorShadow = 36, kFloorHalfShadow = 37;
constexpr std::uint8_t kReadoutPanel = 33;
constexpr Ramp kWood{220, 14};
constexpr Ramp kBrass{234, 16};
constexpr std::uint8_t kDarkest = 250, kEngraving = 251, kFrameEdgeLight = 252, kFrameEdgeDark = 253;

void SetColours(ColourTable& colours) {
  ApplyGamePalette(colours);
  colours[94] = {63, 41, 31};
  colours[100] = {63, 63, 63};
  colours[kFloor] = {11, 6, 6};
  colours[kFloorShadow] = {6, 3, 3};
  colours[kFloorHalfShadow] = {8, 4, 4};
  colours.Ramp(kWood.first, kWood.first + kWood.count - 1, {{9, 4, 2}, {22, 11, 5}, {36, 20, 9}, {44, 28, 14}});
  colours.Ramp(kBrass.first, kBrass.first + kBrass.count - 1,
               {{14, 8, 1}, {30, 20, 4}, {46, 35, 10}, {58, 50, 22}, {63, 61, 44}});
  colours[kDarkest] = {3, 1, 0};
  colours[kEngraving] = {7, 3, 1};
  colours[kFrameEdgeLight] = {50, 34, 18};
  colours[kFrameEdgeDark] = {5, 2, 1};
  colours[255] = {0, 0, 0};
}

// Polished wood: grain along the boards, a seam between boards.
double WoodLevel(int along, int across, int board) {
  const double grain = std::sin(0.55 * across + 2.4 * std::sin(0.017 * along + 0.9 * board + 0.11 * across));
  const double figure = std::sin(0.09 * along + 1.7 * board) * std::sin(0.31 * across + board);
  return 0.5 + 0.17 * grain + 0.1 * figure;
}

void DrawWoodFrame(Canvas& canvas) {
  canvas.Paint(0, 0, kScreenWidth - 1, kScreenHeight - 1, [&](int x, int y) -> std::optional<std::uint8_t> {
    const bool side = (x < kFloorLeft - kRailWidth || x > kFloorRight + kRailWidth) && y >= 8 && y <= 191;
    double level;
    if (side) {
      level = WoodLevel(y, x, x < 160 ? 1 : 2);
    } else {
      const int board = x < 54 ? 0 : (x < 266 ? 1 : 2);
      level = WoodLevel(x, y, board + 3 + (y > 100 ? 3 : 0));
      if ((x == 54 || x == 266) && y < 100) return kEngraving;  // seams between two boards
      if ((x == 103 || x == 217) && y > 100) return kEngraving;
    }
    // Light falls from the top left: the frame is brighter near its top and left.
    level += 0.12 * (1.0 - (x + y) / 520.0) - 0.06;
    return kWood.Pick(level, x, y);
  });
  // The outer edge of the frame: a rounded bevel.
  canvas.Bevel(0, 0, kScreenWidth - 1, kScreenHeight - 1, kFrameEdgeLight, kFrameEdgeDark, 1);
  canvas.Bevel(1, 1, kScreenWidth - 2, kScreenHeight - 2, kWood.Plain(0.85), kWood.Plain(0.15), 1);
}

// A brass tube of `width` pixels across, lit from the top left.
std::uint8_t BrassTube(double across, int x, int y) {
  const double lit = 0.95 - 0.85 * std::abs(across - 0.3) / 0.7;
  return kBrass.Pick(lit, x, y);
}

void DrawRail(Canvas& canvas) {
  const int left = kFloorLeft - kRailWidth, top = kFloorTop - kRailWidth;
  const int right = kFloorRight + kRailWidth, bottom = kFloorBottom + kRailWidth;
  canvas.Paint(left, top, right, bottom, [&](int x, int y) -> std::optional<std::uint8_t> {
    const bool inside = x >= kFloorLeft && x <= kFloorRight && y >= kFloorTop && y <= kFloorBottom;
    if (inside) return std::nullopt;
    // Distance across the tube from its outer edge, 0..1; corners take the nearer side.
    const int dx = x < kFloorLeft ? x - left : (x > kFloorRight ? right - x : kRailWidth);
    const int dy = y < kFloorTop ? y - top : (y > kFloorBottom ? bottom - y : kRailWidth);
    const int d = std::min(dx, dy);
    const bool farSide = (x > kFloorRight && dx <= dy) || (y > kFloorBottom && dy <= dx);
    const double across = (d + 0.5) / kRailWidth;
    return BrassTube(farSide ? across * 0.8 : across, x, y);
  });
  canvas.FrameRect(left - 1, top - 1, right + 1, bottom + 1, kDarkest);
}

// The rail throws a shadow onto the bar top, on the side away from the light.
void DrawRailShadow(Canvas& canvas) {
  canvas.FillRect(kFloorLeft, kFloorTop, kFloorRight, kFloorTop, kFloorShadow);
  canvas.FillRect(kFloorLeft, kFloorTop, kFloorLeft, kFloorBottom, kFloorShadow);
  canvas.FillRect(kFloorLeft + 1, kFloorTop + 1, kFloorRight, kFloorTop + 1, kFloorHalfShadow);
  canvas.FillRect(kFloorLeft + 1, kFloorTop + 1, kFloorLeft + 1, kFloorBottom, kFloorHalfShadow);
}

// A round brass stud on the bar: deadly, with its shadow to the bottom right.
void DrawStud(Canvas& canvas, int cx, int cy) {
  constexpr double kRadius = 5.0;
  canvas.FillEllipse(cx + 2.5, cy + 2.5, kRadius, kRadius, kFloorShadow);
  canvas.FillEllipse(cx + 0.5, cy + 0.5, kRadius + 1.0, kRadius + 1.0, kDarkest);
  canvas.FillShape(
      [&](double x, double y) { return std::hypot(x - cx - 0.5, y - cy - 0.5) <= kRadius; },
      [&](int x, int y) {
        const double u = (x + 0.5 - cx - 0.5) / kRadius, v = (y + 0.5 - cy - 0.5) / kRadius;
        const double z = std::sqrt(std::max(0.0, 1.0 - u * u - v * v));
        const double lit = std::max(0.0, (-0.5 * u - 0.6 * v + 0.62 * z));
        return kBrass.Pick(0.15 + 0.9 * lit, x, y);
      });
}

// A slotted brass screw holding the frame together.
void DrawScrew(Canvas& canvas, int x, int y) {
  canvas.FillEllipse(x + 0.5, y + 0.5, 2.6, 2.6, kDarkest);
  canvas.FillEllipse(x + 0.2, y + 0.2, 1.9, 1.9, kBrass.Plain(0.75));
  canvas.Set(x - 1, y + 1, kBrass.Plain(0.3));
  canvas.Set(x, y, kBrass.Plain(0.3));
  canvas.Set(x + 1, y - 1, kBrass.Plain(0.3));
}

void DrawHeader(Canvas& canvas) {
  for (int x : {9, 310})
    for (int y : {14, 191}) DrawScrew(canvas, x, y);
  const Mask title = TitleTextMask("Tipsnake 2.2", 2, 2, 1, 2);
  DrawTitle(canvas, title, CentredX(title, kScreenWidth / 2), 4, kBrass, kDarkest, kEngraving, 1);
}

void DrawReadoutPanel(Canvas& canvas) {
  // An inset window: dark at its top left, light at its bottom right, around colour 33.
  canvas.Bevel(125, 186, 195, 198, kFrameEdgeDark, kFrameEdgeLight, 1);
  canvas.Bevel(126, 187, 194, 197, kDarkest, kWood.Plain(0.9), 1);
  canvas.FillRect(127, 188, 193, 196, kReadoutPanel);
  const Mask label = LargeTextMask("Promille");
  DrawTitle(canvas, label, 118 - label.width, 188, kBrass, kDarkest, kEngraving, 1);
}

}  // namespace

Picture BuildPlayfieldPicture() {
  Canvas canvas = Canvas::Screen(kFloor);
  ColourTable colours;
  SetColours(colours);
  DrawWoodFrame(canvas);
  canvas.FillRect(kFloorLeft, kFloorTop, kFloorRight, kFloorBottom, kFloor);
  DrawRailShadow(canvas);
  DrawRail(canvas);
  for (int cx : {52, 268})
    for (int cy : {56, 154}) DrawStud(canvas, cx, cy);
  DrawHeader(canvas);
  DrawReadoutPanel(canvas);
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

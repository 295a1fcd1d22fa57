// Picture 7, the info screen: a page of what the game is and how it is played, with the items
// as they look on the bar. Body text is in 15 (white) and headings in 25 (warm yellow) on 0,
// the colours the options screen shows its text in after this screen. The item sprites are
// drawn in copies of the game colours (from entry 130 on), since 15 and 25 are ours here.
#include <cmath>
#include <string>

#include "picture_helpers.h"
#include "pictures.h"
#include "snake_drawing.h"
#include "sprites.h"

namespace tipsnake::kit {

namespace {

// Paints a page of text, item sprites and a snake as palette indices and pairs it with the colours
// those indices need. BuildInfoPicture draws the frame and title, then the text on the left, the
// items on the right and the snake, and hands canvas and colour table to MakePicture. The drawing
// functions share only the entry numbers below, so a changed entry must stay clear of the others
// and of the sprite range.
constexpr std::uint8_t kBackground = 0, kText = 15, kHeading = 25;
// The two ramps cover 1..8 and 16..24, which leaves 15 and 25 free for body text and headings.
constexpr Ramp kFrame{1, 8};
constexpr Ramp kGold{16, 9};
constexpr std::uint8_t kOutline = 26, kShadow = 27, kDim = 28;
// Colours 1..94 land on 130..223, so the sum fits in a byte and stays above the page's own
// entries, which end at 28.
constexpr int kSpriteColours = 129;  // sprite colour c is shown in entry 129 + c

void SetColours(ColourTable& colours) {
  colours[kBackground] = {0, 0, 8};
  colours[kText] = {63, 63, 63};
  colours[kHeading] = {63, 54, 20};
  colours.Ramp(kFrame.first, kFrame.first + kFrame.count - 1, {{2, 2, 16}, {14, 12, 40}, {40, 40, 63}});
  colours.Ramp(kGold.first, kGold.first + kGold.count - 1, {{26, 12, 0}, {50, 34, 6}, {63, 63, 46}});
  colours[kOutline] = {0, 0, 2};
  colours[kShadow] = {0, 0, 0};
  colours[kDim] = {40, 40, 52};
  const ColourTable game = SpritePalette();
  for (int c = 1; c <= 94; ++c) colours[kSpriteColours + c] = game[c];
  colours[255] = {0, 0, 0};
}

// Block numbers count from 1, so block 5 reads index 4 of both the shapes and the pixel data,
// which is stored row by row.
void DrawItem(Canvas& canvas, const SpriteBlocks& sprites, int block, int x, int y) {
  const SpriteShape& shape = kSpriteShapes[static_cast<std::size_t>(block - 1)];
  const Bytes& pixels = sprites[static_cast<std::size_t>(block - 1)];
  // Opaque sprites carry 0 as their floor colour; skipping it lets the page show through instead
  // of a box around the item.
  const std::uint8_t background = shape.transparent ? kSpriteTransparentByte : 0;
  for (int sy = 0; sy < shape.height; ++sy)
    for (int sx = 0; sx < shape.width; ++sx) {
      const std::uint8_t c = pixels[static_cast<std::size_t>(sy * shape.width + sx)];
      if (c != background) canvas.Set(x + sx, y + sy, static_cast<std::uint8_t>(kSpriteColours + c));
    }
}

// Rows are 7 pixels apart: six lines from y 38 put the last at 73, clear of the next heading at
// 84.
void Lines(Canvas& canvas, int x, int y, std::initializer_list<std::string_view> lines, std::uint8_t colour = kText) {
  for (std::string_view line : lines) {
    PaintMask(canvas, SmallTextMask(line), x, y, colour);
    y += 7;
  }
}

void Heading(Canvas& canvas, std::string_view text, int x, int y) {
  const Mask mask = LargeTextMask(text);
  // The shadow goes first, since the letters must cover it where the two overlap.
  PaintMask(canvas, mask, x + 1, y + 1, kShadow);
  PaintMask(canvas, mask, x, y, kHeading);
}

void DrawPage(Canvas& canvas) {
  // Of the four nested rings the second is brightest: Plain(1.0) gives entry 8, while 0.45 gives 1
  // + int(3.65) = 4.
  for (int i = 0; i < 4; ++i) canvas.FrameRect(i, i, kScreenWidth - 1 - i, kScreenHeight - 1 - i, kFrame.Plain(i == 1 ? 1.0 : 0.45));
  const Mask title = TitleTextMask("Tipsnake 2.2", 2, 2, 1, 2);
  DrawTitle(canvas, title, CentredX(title, kScreenWidth / 2), 4, kGold, kOutline, kShadow, 1);
  canvas.FillRect(10, 23, kScreenWidth - 11, 23, kFrame.Plain(0.6));
  canvas.FillRect(161, 28, 161, 192, kFrame.Plain(0.4));
}

void DrawHowToPlay(Canvas& canvas) {
  Heading(canvas, "The game", 10, 27);
  Lines(canvas, 10, 38, {"Steer the thirsty snake across the", "bar and drink what stands on it.",
                         "Every drink raises your promille -", "your score - and makes you longer.",
                         "A touch of the wall or a brass stud", "or your own tail ends the night."});
  Heading(canvas, "Keys", 10, 84);
  Lines(canvas, 10, 95, {"Cursor keys", "Enter", "Esc"});
  // Same start row and line count as the key names, so the two columns pair up row by row.
  Lines(canvas, 62, 95, {"steer", "pause / boss key", "ends the game"}, kDim);
  Heading(canvas, "Hard or easy", 10, 120);
  Lines(canvas, 10, 131, {"Hard: the promille wears off slowly", "and above 1.0 the snake sways. Only",
                          "hard games get into the hall of fame.", "Easy: no swaying and no wearing off",
                          "- and no high score.", "Choose in Options."});
}

// Our snake, slithering along the bottom of the page in the game's greens.
void DrawTheSnake(Canvas& canvas) {
  const auto game = [](int c) { return static_cast<std::uint8_t>(kSpriteColours + c); };
  const SnakeLook look{Shades{game(9), game(16), game(25), game(26), game(27), game(28), game(1)},
                       Shades{game(9), game(9), game(16), game(25)}, kOutline, game(8), kOutline, game(22), game(32)};
  std::vector<Point> path;
  // Thirteen points run from x 140 down to 20, left of the dividing line at 161, with y between
  // 179 and 189.
  for (int i = 0; i <= 12; ++i) path.push_back({140.0 - i * 10.0, 184.0 + 5.0 * std::sin(i * 1.1)});
  DrawSnake(canvas, path, 5.0, look);
}

void DrawItems(Canvas& canvas, const SpriteBlocks& sprites) {
  Heading(canvas, "On the bar", 168, 27);
  struct Item {
    int block, x, y;
    std::string_view name, effect;
  };
  const Item items[] = {
      {1, 170, 39, "Bottle of beer", "0.3 promille"},  {2, 170, 61, "Red wine", "0.2 promille"},
      {3, 170, 83, "Mug of beer", "0.2 promille"},     {4, 170, 105, "Blue cocktail", "0.2 promille"},
      {5, 164, 127, "The big stein", "0.5 promille"},  {7, 168, 157, "Burger", "next drink: no growth"},
      {8, 167, 181, "Hot dog", "steadies you"},
  };
  for (const Item& item : items) {
    DrawItem(canvas, sprites, item.block, item.x, item.y);
    // The stein's text sits 6 pixels lower than usual beside its sprite. The hot dog's is raised,
    // to 177 and 184 instead of 183 and 190, away from the bottom frame.
    const int textY = item.block == 8 ? item.y - 4 : item.y + 2 + (item.block == 5 ? 6 : 0);
    Lines(canvas, 194, textY, {item.name});
    Lines(canvas, 194, textY + 7, {item.effect}, kDim);
  }
}

}  // namespace

// The items go up to block 8, so sprites must hold at least eight blocks.
Picture BuildInfoPicture(const SpriteBlocks& sprites) {
  Canvas canvas = Canvas::Screen(kBackground);
  ColourTable colours;
  SetColours(colours);
  DrawPage(canvas);
  DrawHowToPlay(canvas);
  DrawItems(canvas, sprites);
  DrawTheSnake(canvas);
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

// Picture 5, the boss picture: a spreadsheet, nothing to see here. A sales report with a menu,
// a tool bar, a formula line, the cells and a little bar chart, in the grey and navy of an
// office program. Entries 0, 15 and 25 are black, white and light grey, so that the options
// screen, which shows its text in 15 and 25 on 0 after this picture, stays readable.
#include <iterator>
#include <string>

#include "picture_helpers.h"
#include "pictures.h"

namespace tipsnake::kit {

namespace {

// Palette indices, not colours; SetColours gives them their look. kTitleText has the same white as
// kWhite but its own entry, so the title can be recoloured without touching the cells or the
// options text.
constexpr std::uint8_t kBlack = 0, kWhite = 15, kFace = 25, kShadow = 8, kNavy = 1, kGrid = 7, kHighlight = 9;
constexpr std::uint8_t kFaceLight = 26, kBarRed = 4, kBarGreen = 2, kBarBlue = 3, kBarYellow = 14, kTitleText = 27;

// Red, green and blue run from 0 to 63, as in the palette block.
void SetColours(ColourTable& colours) {
  colours[kBlack] = {0, 0, 0};
  colours[kWhite] = {63, 63, 63};
  colours[kFace] = {46, 46, 46};
  colours[kFaceLight] = {58, 58, 58};
  colours[kShadow] = {22, 22, 22};
  colours[kNavy] = {0, 0, 34};
  colours[kGrid] = {40, 40, 44};
  colours[kHighlight] = {10, 14, 40};
  colours[kBarRed] = {48, 6, 6};
  colours[kBarGreen] = {6, 40, 10};
  colours[kBarBlue] = {8, 18, 52};
  colours[kBarYellow] = {60, 52, 8};
  colours[kTitleText] = {63, 63, 63};
  colours[255] = {0, 0, 0};
}

// The layout sums in this file reckon 4 pixels per letter of this font, so another letter width
// would upset the menu spacing and the right-aligned figures.
void Text(Canvas& canvas, std::string_view text, int x, int y, std::uint8_t colour) {
  PaintMask(canvas, SmallTextMask(text), x, y, colour);
}

// Corners are inclusive. The formula line and the status fields pass the bevel colours the other
// way round, dark first, to look sunken where a button looks raised.
void Button(Canvas& canvas, int x0, int y0, int x1, int y1) {
  canvas.FillRect(x0, y0, x1, y1, kFace);
  canvas.Bevel(x0, y0, x1, y1, kWhite, kShadow, 1);
}

constexpr int kGridTop = 42, kRowHeight = 9, kHeaderWidth = 15;
// Nine edges for the eight columns A to H: column c runs from entry c to one pixel before entry c
// + 1, so A covers 15 to 70. The last entry is the right edge of the screen.
constexpr int kColumnLeft[] = {kHeaderWidth, 71, 106, 141, 176, 214, 252, 290, 320};

// Covers the whole canvas with the window face first, so it has to run before the sheet and the
// status bar are drawn.
void DrawWindow(Canvas& canvas) {
  canvas.FillRect(0, 0, kScreenWidth - 1, kScreenHeight - 1, kFace);
  // Title bar.
  canvas.FillRect(0, 0, kScreenWidth - 1, 9, kNavy);
  Button(canvas, 2, 1, 9, 8);
  canvas.FillRect(4, 4, 7, 5, kBlack);
  Button(canvas, 310, 1, 317, 8);
  Text(canvas, "Calc - SALES.WKS", 128, 3, kTitleText);
  // Menu bar.
  int x = 4;
  for (std::string_view item : {"File", "Edit", "View", "Insert", "Format", "Tools", "Data", "Window", "Help"}) {
    Text(canvas, item, x, 12, kBlack);
    canvas.Set(x, 18, kBlack);  // the underlined hot key
    canvas.Set(x + 1, 18, kBlack);
    canvas.Set(x + 2, 18, kBlack);
    // Letters at 4 pixels each plus a gap of 8: "File" at 4 moves on by 24, so "Edit" starts at
    // 28.
    x += static_cast<int>(item.size()) * 4 + 8;
  }
  canvas.FillRect(0, 20, kScreenWidth - 1, 20, kShadow);
  // Tool bar: little buttons with little pictures.
  for (int i = 0; i < 14; ++i) {
    // Buttons are 14 pixels wide and 15 apart, with 5 more after the fourth and the ninth to form
    // groups: button 3 starts at 48, button 4 at 68 instead of 63.
    const int bx = 3 + i * 15 + (i > 3 ? 5 : 0) + (i > 8 ? 5 : 0);
    Button(canvas, bx, 22, bx + 13, 31);
    switch (i % 5) {
      case 0: canvas.FrameRect(bx + 4, 24, bx + 9, 29, kBlack); break;
      case 1: canvas.FillRect(bx + 4, 25, bx + 9, 28, kBarBlue); break;
      case 2: canvas.Line(bx + 3, 29, bx + 10, 24, kBarRed); break;
      // Three bars, 1, 3 and 5 pixels high, standing on the same line.
      case 3: for (int b = 0; b < 3; ++b) canvas.FillRect(bx + 4 + 2 * b, 29 - b * 2, bx + 4 + 2 * b, 29, kBarGreen); break;
      default: Text(canvas, "B", bx + 5, 25, kBlack); break;
    }
  }
  // The formula line.
  canvas.FillRect(0, 33, kScreenWidth - 1, 40, kWhite);
  canvas.Bevel(0, 33, kScreenWidth - 1, 40, kShadow, kWhite, 1);
  canvas.FillRect(1, 34, 30, 39, kFace);
  // Name, formula and result belong together: E8 is the cell DrawSheet frames, row 8 is East, and
  // its 8450 + 9120 + 9630 make the 27200 that the status bar repeats.
  Text(canvas, "E8", 9, 35, kBlack);
  Text(canvas, "Sum B8:D8", 36, 35, kBlack);
  canvas.FillRect(0, 41, kScreenWidth - 1, 41, kShadow);
}

// The label goes into column A, the four values into B to E.
struct Row {
  std::string_view label;
  std::string_view values[4];
};

// Nothing is computed, so the sums must be kept right by hand: the months add up to the last
// column, the four regions to the Total row, and both ways end at 143240. DrawSheet also relies on
// the order, with East at index 7 and Total at index 9.
constexpr Row kRows[] = {
    {"Sales report", {"", "", "", ""}},
    {"", {"", "", "", ""}},
    {"Region", {"Jul", "Aug", "Sep", "Total"}},
    {"", {"", "", "", ""}},
    {"North", {"12400", "13150", "12980", "38530"}},
    {"South", {"9870", "10420", "11200", "31490"}},
    {"West", {"15320", "14960", "15740", "46020"}},
    {"East", {"8450", "9120", "9630", "27200"}},
    {"", {"", "", "", ""}},
    {"Total", {"46040", "47650", "49550", "143240"}},
    {"", {"", "", "", ""}},
    {"Change", {"2.1", "3.5", "4.0", "3.2"}},
    {"Target", {"45000", "46000", "47000", "138000"}},
    {"Figures in dollars", {"", "", "", ""}},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

void DrawSheet(Canvas& canvas) {
  // With 14 rows this is 42 + 8 + 126 = 176. DrawStatusBar starts one pixel below by the same sum,
  // so each row added pushes the sheet tabs down by 9.
  const int bottom = kGridTop + 8 + kRowCount * kRowHeight;
  canvas.FillRect(kHeaderWidth, kGridTop + 8, kScreenWidth - 1, bottom, kWhite);
  // Column and row headers.
  for (int c = 0; c < 8; ++c) {
    Button(canvas, kColumnLeft[c], kGridTop, kColumnLeft[c + 1] - 1, kGridTop + 7);
    Text(canvas, std::string(1, static_cast<char>('A' + c)), (kColumnLeft[c] + kColumnLeft[c + 1]) / 2 - 1, kGridTop + 2, kBlack);
  }
  Button(canvas, 0, kGridTop, kHeaderWidth - 1, kGridTop + 7);
  for (int r = 0; r < kRowCount; ++r) {
    const int y = kGridTop + 8 + r * kRowHeight;
    Button(canvas, 0, y, kHeaderWidth - 1, y + kRowHeight - 1);
    const std::string number = std::to_string(r + 1);
    // Right-aligned in the header: "9" starts at 9, "10" at 5.
    Text(canvas, number, kHeaderWidth - 2 - static_cast<int>(number.size()) * 4, y + 2, kBlack);
    canvas.FillRect(kHeaderWidth, y + kRowHeight - 1, kScreenWidth - 1, y + kRowHeight - 1, kGrid);
  }
  // Each line takes the last pixel of the column before it; A needs none on its left, where the
  // row headers end.
  for (int c = 1; c < 8; ++c) canvas.FillRect(kColumnLeft[c] - 1, kGridTop + 8, kColumnLeft[c] - 1, bottom, kGrid);
  // The figures: labels left-aligned, numbers right-aligned.
  for (int r = 0; r < kRowCount; ++r) {
    const Row& row = kRows[r];
    const int y = kGridTop + 10 + r * kRowHeight;
    // Text comes after the grid lines, so a long label such as "Figures in dollars" runs over the
    // line into the empty cell beside it.
    Text(canvas, row.label, kColumnLeft[0] + 2, y, kBlack);
    for (int c = 0; c < 4; ++c) {
      const std::string_view v = row.values[c];
      // Value c sits in column c + 1, so its right edge is measured from the start of the column
      // after that: "38530" in E starts at 214 - 4 - 20 = 190.
      Text(canvas, v, kColumnLeft[c + 2] - 4 - static_cast<int>(v.size()) * 4, y, kBlack);
    }
  }
  // The sum line along the top of the Total row, index 9, under columns B to E.
  canvas.FillRect(kColumnLeft[1], kGridTop + 8 + 9 * kRowHeight, kColumnLeft[5] - 2, kGridTop + 8 + 9 * kRowHeight, kBlack);
  // The selected cell, E8... and the active row header.
  const int sy = kGridTop + 8 + 7 * kRowHeight;
  // Two frames, one inside the other, make a border two pixels thick around row index 7.
  canvas.FrameRect(kColumnLeft[4] - 2, sy - 1, kColumnLeft[5] - 1, sy + kRowHeight - 1, kBlack);
  canvas.FrameRect(kColumnLeft[4] - 1, sy, kColumnLeft[5] - 2, sy + kRowHeight - 2, kBlack);
  // The small square handle at the lower right corner of the selection, 3 by 3 pixels.
  canvas.FillRect(kColumnLeft[5] - 2, sy + kRowHeight - 2, kColumnLeft[5] - 0, sy + kRowHeight, kBlack);
  // A chart object over columns F to H: the totals by region.
  constexpr int left = 218, top = 58, right = 312, chartBottom = 150;
  // The shadow goes first, 2 pixels down and right, so the white panel leaves just a strip of it
  // showing.
  canvas.FillRect(left + 2, top + 2, right + 2, chartBottom + 2, kShadow);
  canvas.FillRect(left, top, right, chartBottom, kWhite);
  canvas.FrameRect(left, top, right, chartBottom, kBlack);
  Text(canvas, "Total by region", left + 18, top + 4, kBlack);
  const int base = chartBottom - 14;
  canvas.FillRect(left + 10, top + 14, left + 10, base, kBlack);
  canvas.FillRect(left + 10, base, right - 6, base, kBlack);
  // One pixel stands for about 700 dollars: North's 38530 gives 55, West's 46020 gives 66. The
  // order is that of the region rows, and a changed total needs a new height here.
  const int heights[] = {55, 45, 66, 39};
  const std::uint8_t bars[] = {kBarBlue, kBarRed, kBarGreen, kBarYellow};
  const char* names[] = {"N", "S", "W", "E"};
  for (int i = 0; i < 4; ++i) {
    const int bx = left + 18 + i * 20;
    canvas.FillRect(bx + 2, base - heights[i] + 2, bx + 11, base - 1, kGrid);
    canvas.FillRect(bx, base - heights[i], bx + 9, base - 1, bars[i]);
    canvas.FrameRect(bx, base - heights[i], bx + 9, base, kBlack);
    Text(canvas, names[i], bx + 3, base + 4, kBlack);
  }
  for (int g = 1; g <= 3; ++g)
    for (int gx = left + 11; gx < right - 6; gx += 2) canvas.Set(gx, base - g * 20, kGrid);
}

void DrawStatusBar(Canvas& canvas) {
  const int top = kGridTop + 9 + kRowCount * kRowHeight;
  canvas.FillRect(0, top, kScreenWidth - 1, kScreenHeight - 1, kFace);
  for (int i = 0; i < 3; ++i) {
    const int x = 20 + i * 34;
    // The first tab is white like the cells, which marks it as the open sheet.
    canvas.FillRect(x, top, x + 30, top + 7, i == 0 ? kWhite : kFace);
    canvas.FrameRect(x, top, x + 30, top + 7, kShadow);
    Text(canvas, "Sheet" + std::to_string(i + 1), x + 4, top + 2, kBlack);
  }
  canvas.FillRect(130, top + 3, kScreenWidth - 1, top + 4, kShadow);
  const int status = kScreenHeight - 11;
  canvas.Bevel(1, status, 200, kScreenHeight - 2, kShadow, kFaceLight, 1);
  Text(canvas, "Ready", 5, status + 3, kBlack);
  canvas.Bevel(204, status, 262, kScreenHeight - 2, kShadow, kFaceLight, 1);
  Text(canvas, "Sum 27200", 208, status + 3, kBlack);
  canvas.Bevel(266, status, kScreenWidth - 2, kScreenHeight - 2, kShadow, kFaceLight, 1);
  Text(canvas, "Num", 271, status + 3, kBlack);
}

}  // namespace

Picture BuildBossPicture() {
  Canvas canvas = Canvas::Screen();
  ColourTable colours;
  SetColours(colours);
  DrawWindow(canvas);
  DrawSheet(canvas);
  DrawStatusBar(canvas);
  return MakePicture(canvas, colours);
}

}  // namespace tipsnake::kit

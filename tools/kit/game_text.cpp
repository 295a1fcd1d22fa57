/*
 * Gets text masks by letting the game's own font code draw on the screen of a temporary machine
 * and reading the pixels back. The small and large text functions each hand DrawnMask a drawing
 * step and a width. Titles are built from the large font one letter at a time: trimmed, scaled,
 * thickened and then joined into one mask.
 */
#include "game_text.h"

#include <algorithm>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "graphics/large_font.h"
#include "graphics/small_font.h"
#include "graphics/vga_primitives.h"

namespace tipsnake::kit {

namespace {

// The pens draw at this row and DrawnMask reads from it, so both sides must use the same value.
constexpr int kTop = 8;        // the row the text is drawn on, clear of the top of the window
constexpr std::uint8_t kInk = 1;

// Draws on the screen of a machine of its own and reads back the ink of rows top..top+rows-1.
template <typename Draw>
Mask DrawnMask(int width, int rows, Draw draw) {
  // The limit is 312 pixels, so small text may have 78 characters (4 x 78 - 1 = 311).
  if (width > kScreenWidth - 8) throw KitError("a text line is too wide for the screen");
  HeadlessHost host;
  Machine machine(host, std::filesystem::temp_directory_path());
  FillScreen(machine, 0);
  draw(machine);
  const auto window = machine.DisplayWindow();
  // Empty small text asks for a width of -1; the mask still gets one blank column.
  Mask mask = Mask::Empty(std::max(width, 1), rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < mask.width; ++x)
      if (window[static_cast<std::size_t>((kTop + y) * kScreenWidth + x)] == kInk) mask.Set(x, y);
  return mask;
}

}  // namespace

Mask SmallTextMask(std::string_view text) {
  // The last character's gap column is dropped: two characters take 7 pixels, not 8.
  const int width = static_cast<int>(text.size()) * 4 - 1;
  return DrawnMask(width, 5, [&](Machine& machine) {
    SmallTextPen pen;
    SetSmallTextPos(pen, 0, kTop);
    SetSmallTextColor(pen, kInk);
    DrawSmallText(machine, pen, text);
  });
}

int LargeTextWidth(std::string_view text) {
  int width = 0;
  // The cast keeps bytes above 127 from becoming negative where char is signed.
  for (char c : text) width += LargeTextAdvance(static_cast<std::uint8_t>(c));
  return width;
}

Mask LargeTextMask(std::string_view text) {
  // A glyph may reach past its advance (the last one most of all); keep the whole cell.
  const int width = LargeTextWidth(text) + 8;
  Mask mask = DrawnMask(width, 8, [&](Machine& machine) {
    LargeTextPen pen;
    SetLargeTextPos(pen, 0, kTop);
    SetLargeTextColor(pen, kInk);
    DrawLargeText(machine, pen, text);
  });
  // Starts from the sum of the advances, so blank columns at the end are kept, and grows only
  // where ink reaches further.
  int used = LargeTextWidth(text);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      if (mask.At(x, y)) used = std::max(used, x + 1);
  Mask trimmed = Mask::Empty(std::max(used, 1), mask.height);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < trimmed.width; ++x)
      if (mask.At(x, y)) trimmed.Set(x, y);
  return trimmed;
}

std::vector<PlacedLetter> TitleLetters(std::string_view text, int scaleX, int scaleY, int bold, int gap) {
  std::vector<PlacedLetter> letters;
  int width = 0;
  for (char c : text) {
    if (c == ' ') {
      width += 4;
      continue;
    }
    const Mask letter = LargeTextMask(std::string_view(&c, 1));
    // Start values that mean no ink: if `last` is still -1 after the scan, the character is
    // skipped and takes no room.
    int first = letter.width, last = -1;
    for (int y = 0; y < letter.height; ++y)
      for (int x = 0; x < letter.width; ++x)
        if (letter.At(x, y)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    if (last < 0) continue;
    // The letter trimmed to its ink, scaled and made bold.
    Mask trimmed = Mask::Empty(last - first + 1, letter.height);
    for (int y = 0; y < letter.height; ++y)
      for (int x = first; x <= last; ++x)
        if (letter.At(x, y)) trimmed.Set(x - first, y);
    const Mask scaled = ScaleMask(trimmed, scaleX, scaleY);
    Mask thick = Mask::Empty(scaled.width + bold, scaled.height);
    for (int y = 0; y < scaled.height; ++y)
      for (int x = 0; x < scaled.width; ++x)
        if (scaled.At(x, y))
          for (int b = 0; b <= bold; ++b) thick.Set(x + b, y);
    // Positions are counted in unscaled pixels and leave out `bold`, so thick strokes eat into the
    // gap. A 5-pixel letter at scale 3 with bold 1 is 16 wide and the next starts at (5 + 1) * 3 =
    // 18, which leaves 2 clear columns.
    letters.push_back({thick, width * scaleX});
    width += last - first + 1 + gap;
  }
  return letters;
}

Mask TitleTextMask(std::string_view text, int scaleX, int scaleY, int bold, int gap) {
  const auto letters = TitleLetters(text, scaleX, scaleY, bold, gap);
  // Starting at 1 gives a text without letters a blank mask of one column.
  int width = 1;
  for (const PlacedLetter& letter : letters) width = std::max(width, letter.x + letter.mask.width);
  Mask title = Mask::Empty(width, 8 * scaleY);
  for (const PlacedLetter& letter : letters)
    for (int y = 0; y < letter.mask.height; ++y)
      for (int x = 0; x < letter.mask.width; ++x)
        if (letter.mask.At(x, y)) title.Set(letter.x + x, y);
  // Only ink was copied, so a letter's blank pixels never erase a neighbour it overlaps.
  return title;
}

}  // namespace tipsnake::kit

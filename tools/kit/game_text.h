#pragma once
#include <string_view>
#include <vector>

#include "canvas.h"

namespace tipsnake::kit {

// Text as the game's own fonts draw it, as a mask to paint with (one bit per ink pixel).
// The small font: 4 pixels a character, 5 rows. The large font: 8 rows, the advance of each
// character as in the game. Lower case comes out as capitals; characters the fonts do not
// know are left out.
Mask SmallTextMask(std::string_view text);
Mask LargeTextMask(std::string_view text);
int LargeTextWidth(std::string_view text);

// The large font's letters set for a title: each letter trimmed to its ink and set `gap` pixels
// after the one before (a space is 4 pixels), then scaled up, every stroke `bold` pixels
// thicker to the right.
Mask TitleTextMask(std::string_view text, int scaleX, int scaleY, int bold = 0, int gap = 1);
// The same title letter by letter: each letter's mask and its column in the title.
struct PlacedLetter {
  Mask mask;
  int x = 0;
};
std::vector<PlacedLetter> TitleLetters(std::string_view text, int scaleX, int scaleY, int bold = 0, int gap = 1);

}  // namespace tipsnake::kit

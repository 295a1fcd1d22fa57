#pragma once
#include <cstdint>
#include <string_view>

#include "dos/machine.h"

namespace tipsnake {

// The large font's pen: the top-left pixel of the next 8 by 8 character cell and the ink colour.
struct LargeTextPen {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint8_t colour = 0;
};

void SetLargeTextPos(LargeTextPen& pen, std::int16_t x, std::int16_t y);
void SetLargeTextColor(LargeTextPen& pen, std::uint8_t colour);
// Draws the text (code page 437) onto the screen at the pen and moves the pen by each
// character's advance (0 for a character the font does not know). Glyph background is
// transparent; an underscore paints a solid 8 by 8 block one pixel right of and below the cell.
// Pixels past column 319 land on the next row: nothing is clipped.
void DrawLargeText(Machine& machine, LargeTextPen& pen, std::string_view text);
// How far a character moves the pen.
int LargeTextAdvance(std::uint8_t code);

}  // namespace tipsnake

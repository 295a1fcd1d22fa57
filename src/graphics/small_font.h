#pragma once
#include <cstdint>
#include <string_view>

#include "dos/machine.h"

namespace tipsnake {

// The small font's pen: the top-left pixel of the next 3 by 5 character cell and the ink colour.
struct SmallTextPen {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint8_t colour = 0;
};

void SetSmallTextPos(SmallTextPen& pen, std::int16_t x, std::int16_t y);
void SetSmallTextColor(SmallTextPen& pen, std::uint8_t colour);
// Draws the text onto the screen at the pen, 4 pixels per character whether it has a glyph or
// not; glyph background is transparent, and an underscore blanks its cell to colour 0. Pixels
// past column 319 land on the next row: nothing is clipped.
void DrawSmallText(Machine& machine, SmallTextPen& pen, std::string_view text);

}  // namespace tipsnake

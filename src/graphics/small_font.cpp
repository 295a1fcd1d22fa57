/*
 * Draws text in a 3 by 5 font straight to the screen, looking glyphs up in a 256-entry table built
 * at compile time. Position and colour live in the caller's pen, and drawing leaves the pen after
 * the last character, so successive calls continue on the same row.
 */
#include "graphics/small_font.h"

#include <array>

#include "graphics/small_glyph_table.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {

namespace {

constexpr int kAdvance = 4;
constexpr std::uint8_t kUnderscore = '_';

// The glyph each character code draws, or none.
constexpr std::array<const SmallGlyph*, 256> BuildGlyphOfCode() {
  // Codes without a glyph stay null, and the drawing loop then only moves the pen.
  std::array<const SmallGlyph*, 256> glyphOf{};
  for (const SmallGlyph& glyph : SmallGlyphTable) glyphOf[glyph.code] = &glyph;
  return glyphOf;
}
constexpr std::array<const SmallGlyph*, 256> kGlyphOfCode = BuildGlyphOfCode();

// The table has capitals only, so 'a' (97) becomes 'A' (65). The codes for { and | lie above 'z'
// and pass unchanged to their umlaut glyphs.
std::uint8_t UpperCase(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - ('a' - 'A')) : code;
}

}  // namespace

void SetSmallTextPos(SmallTextPen& pen, std::int16_t x, std::int16_t y) {
  pen.x = x;
  pen.y = y;
}

void SetSmallTextColor(SmallTextPen& pen, std::uint8_t colour) { pen.colour = colour; }

void DrawSmallText(Machine& machine, SmallTextPen& pen, std::string_view text) {
  const PixelTarget screen = ScreenTarget(machine);
  for (const char character : text) {
    const std::uint8_t code = UpperCase(static_cast<std::uint8_t>(character));
    if (code == kUnderscore) {
      // The blank block covers the cell, the gap to the next cell and one row below it.
      for (int j = 0; j <= 5; ++j) {
        for (int i = 0; i <= 3; ++i) PutPixelAtPen(screen, pen.x + i, pen.y + j, 0);
      }
    } else if (const SmallGlyph* glyph = kGlyphOfCode[code]) {
      for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
          if (glyph->Ink(column, row)) PutPixelAtPen(screen, pen.x + column, pen.y + row, pen.colour);
        }
      }
    }
    pen.x = static_cast<std::int16_t>(pen.x + kAdvance);
  }
}

}  // namespace tipsnake

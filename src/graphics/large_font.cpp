#include "graphics/large_font.h"

#include <array>

#include "graphics/large_glyph_table.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {

namespace {

constexpr std::uint8_t kUnderscore = '_';
constexpr std::uint8_t kCodeOfAUmlaut = 142, kCodeOfSmallAUmlaut = 132;
constexpr std::uint8_t kCodeOfOUmlaut = 153, kCodeOfSmallOUmlaut = 148;

struct LargeCharacter {
  const LargeGlyph* glyph = nullptr;
  int advance = 0;
};

constexpr int AdvanceOfGlyph(std::uint8_t code) {
  switch (code) {
    case 'I': return 5;
    case '1': return 6;
    case '.':
    case ':':
    case ',': return 4;
    case '\'': return 3;
    default: return 8;
  }
}

// What each character code draws and how far it moves the pen; codes the font does not know
// draw nothing and do not move it.
constexpr std::array<LargeCharacter, 256> BuildCharacters() {
  std::array<LargeCharacter, 256> characters{};
  for (const LargeGlyph& glyph : LargeGlyphTable) characters[glyph.code] = {&glyph, AdvanceOfGlyph(glyph.code)};
  for (int code = 'a'; code <= 'z'; ++code) characters[code] = characters[code - 'a' + 'A'];
  characters[kCodeOfSmallAUmlaut] = characters[kCodeOfAUmlaut];
  characters[kCodeOfSmallOUmlaut] = characters[kCodeOfOUmlaut];
  characters[' '] = {nullptr, 8};
  characters[kUnderscore] = {nullptr, 8};
  return characters;
}
constexpr std::array<LargeCharacter, 256> kCharacters = BuildCharacters();

}  // namespace

void SetLargeTextPos(LargeTextPen& pen, std::int16_t x, std::int16_t y) {
  pen.x = x;
  pen.y = y;
}

void SetLargeTextColor(LargeTextPen& pen, std::uint8_t colour) { pen.colour = colour; }

int LargeTextAdvance(std::uint8_t code) { return kCharacters[code].advance; }

void DrawLargeText(Machine& machine, LargeTextPen& pen, std::string_view text) {
  const PixelTarget screen = ScreenTarget(machine);
  for (const char character : text) {
    const auto code = static_cast<std::uint8_t>(character);
    const LargeCharacter& c = kCharacters[code];
    if (code == kUnderscore) {
      // The solid block is shifted one pixel right and down, so its right column covers column 0
      // of the next cell.
      for (int j = 1; j <= 8; ++j) {
        for (int i = 1; i <= 8; ++i) PutPixelAtPen(screen, pen.x + i, pen.y + j, pen.colour);
      }
    } else if (c.glyph) {
      // All 64 cells are visited whatever the advance; only ink is written.
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          if (c.glyph->Ink(column, row)) PutPixelAtPen(screen, pen.x + column, pen.y + row, pen.colour);
        }
      }
    }
    pen.x = static_cast<std::int16_t>(pen.x + c.advance);
  }
}

}  // namespace tipsnake

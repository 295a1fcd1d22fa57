/*
 * Keeps a palette-index picture of the text console current by redrawing only cells whose look
 * changed. Update folds each cell, the cursor and both blink phases into a Look, compares it with
 * the one remembered for that place, and passes differing ones to DrawCell, which writes the
 * pixels. Remembered looks count only while valid_ is set, so the first Update draws all 2000
 * cells.
 */
#include "monitor/text_screen_picture.h"

#include "monitor/text_mode_font.h"
#include "pc/vga.h"

namespace tipsnake {

// Rounds up to a multiple of 8 that is strictly later: frame 20 gives 24, and 24 gives 32.
std::uint64_t TextScreenPicture::NextBlinkChange(std::uint64_t frame) {
  return (frame / kCursorBlinkFrames + 1) * kCursorBlinkFrames;  // character blinks change on these too
}

int TextScreenPicture::Update(const TextConsole& console, TextCursor cursor, std::uint64_t frame) {
  const bool cursorPhase = frame / kCursorBlinkFrames % 2 == 0;
  const bool characterPhase = frame / kCharacterBlinkFrames % 2 == 0;
  int drawn = 0;
  for (int row = 1; row <= TextConsole::kRows; ++row) {
    for (int column = 1; column <= TextConsole::kColumns; ++column) {
      const ConsoleCell& cell = console.Cell(column, row);
      Look look{cell.character, cell.attribute, (cell.attribute & 0x80) == 0 || characterPhase,
                cursor.shown && cursorPhase && cursor.column == column && cursor.row == row};
      Look& shown = shown_[static_cast<std::size_t>((row - 1) * TextConsole::kColumns + (column - 1))];
      if (valid_ && shown == look) continue;
      shown = look;
      DrawCell(column, row, look);
      ++drawn;
    }
  }
  valid_ = true;
  return drawn;
}

void TextScreenPicture::DrawCell(int column, int row, const Look& look) {
  const std::uint8_t foreground = DacIndexOfTextColour(look.attribute & 15);
  const std::uint8_t background = DacIndexOfTextColour(look.attribute >> 4 & 7);
  const TextModeGlyph& glyph = TextModeFont()[look.character];
  // The line-drawing characters C0..DF repeat their 8th column in the 9th, so their lines join
  // across cells; every other character has a blank 9th column.
  const bool ninthRepeatsEighth = look.character >= 0xC0 && look.character <= 0xDF;
  std::uint8_t* out = pixels_.data() + static_cast<std::size_t>((row - 1) * kCellHeight) * kWidth +
                      static_cast<std::size_t>((column - 1) * kCellWidth);
  for (int line = 0; line < kCellHeight; ++line, out += kWidth) {
    unsigned bits = look.foreground ? glyph[static_cast<std::size_t>(line)] : 0u;
    // Glyph row 0x81 becomes 0x102, or 0x103 when the eighth column repeats.
    bits = bits << 1 | (ninthRepeatsEighth ? (bits & 1u) : 0u);  // nine columns, leftmost in bit 8
    // Comes after the glyph bits, so the underline shows in the foreground colour even while the
    // character is blinked away.
    if (look.cursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0x1FF;
    for (int x = 0; x < kCellWidth; ++x) out[x] = (bits >> (8 - x) & 1u) ? foreground : background;
  }
}

}  // namespace tipsnake

#include "monitor/text_screen_picture.h"

#include <gtest/gtest.h>

#include "monitor/text_mode_font.h"
#include "pc/vga.h"

namespace tipsnake {
namespace {

using Picture = TextScreenPicture;

std::uint8_t PixelAt(const Picture& picture, int x, int y) { return picture.Pixels()[y * Picture::kWidth + x]; }

// The nine columns of one line of the cell at (column, row), as bits (leftmost in bit 8), taking
// the cell's foreground DAC entry as lit.
unsigned CellLine(const Picture& picture, int column, int row, int line, std::uint8_t foreground) {
  unsigned bits = 0;
  for (int x = 0; x < Picture::kCellWidth; ++x) {
    const bool lit = PixelAt(picture, (column - 1) * Picture::kCellWidth + x, (row - 1) * Picture::kCellHeight + line) ==
                     foreground;
    bits = bits << 1 | (lit ? 1u : 0u);
  }
  return bits;
}

constexpr TextCursor kNoCursor{1, 1, false};

// Every code 0..255 on a screen of its own rows: each cell shows its glyph in its 8 columns, and
// the 9th repeats the 8th for the line-drawing characters C0..DF only.
TEST(TextScreenPicture, EveryCodeDrawsItsGlyphAndTheLineDrawingOnesFillTheNinthColumn) {
  TextConsole console;
  console.SetTextColor(15);
  console.SetTextBackground(1);
  console.ClearScreen();
  for (int code = 0; code < 256; ++code) {
    console.MoveCursor(code % 64 + 1, code / 64 + 1);
    const char c = static_cast<char>(code);
    // Bytes the console acts on (BEL, BS, LF, CR) are put into the cell directly.
    if (code == 7 || code == 8 || code == 10 || code == 13) {
      const_cast<ConsoleCell&>(console.Cell(code % 64 + 1, code / 64 + 1)) = ConsoleCell{static_cast<std::uint8_t>(code), console.Attribute()};
    } else {
      console.Write(std::string_view(&c, 1));
    }
  }
  Picture picture;
  picture.Update(console, kNoCursor, 0);
  const std::uint8_t white = DacIndexOfTextColour(15);
  for (int code = 0; code < 256; ++code) {
    const TextModeGlyph& glyph = TextModeFont()[static_cast<std::size_t>(code)];
    const bool ninth = code >= 0xC0 && code <= 0xDF;
    for (int line = 0; line < Picture::kCellHeight; ++line) {
      const unsigned row = glyph[static_cast<std::size_t>(line)];
      const unsigned expected = row << 1 | (ninth ? (row & 1u) : 0u);
      ASSERT_EQ(CellLine(picture, code % 64 + 1, code / 64 + 1, line, white), expected)
          << "code " << code << ", line " << line;
    }
  }
  EXPECT_EQ(PixelAt(picture, 719, 399), DacIndexOfTextColour(1)) << "the blue background of the last cell";
}

// The cursor's underline on lines 13 and 14 in the cell's foreground, blinking every 8 frames;
// blinking characters every 16; only the cells that changed are drawn again.
TEST(TextScreenPicture, CursorAndBlinkingCharactersGoByTheFrameCount) {
  TextConsole console;
  console.SetTextColor(12 + 128);  // blinking light red
  console.Write("A");
  console.SetTextColor(7);
  console.Write("B");
  const TextCursor cursor{2, 1, true};
  const std::uint8_t red = DacIndexOfTextColour(12), grey = DacIndexOfTextColour(7);
  struct Case {
    std::uint64_t frame;
    bool cursorOn, characterOn;
  } cases[] = {{0, true, true}, {7, true, true}, {8, false, true}, {15, false, true},
               {16, true, false}, {24, false, false}, {32, true, true}};
  Picture picture;
  for (const Case& c : cases) {
    picture.Update(console, cursor, c.frame);
    for (int line : {12, 13, 14, 15}) {
      const bool underline = c.cursorOn && line >= Picture::kCursorFirstLine && line <= Picture::kCursorLastLine;
      const unsigned b = TextModeFont()['B'][static_cast<std::size_t>(line)];
      EXPECT_EQ(CellLine(picture, 2, 1, line, grey), underline ? 0x1FFu : b << 1) << "frame " << c.frame << " line " << line;
    }
    unsigned lit = 0;
    for (int line = 0; line < Picture::kCellHeight; ++line) lit |= CellLine(picture, 1, 1, line, red);
    EXPECT_EQ(lit != 0, c.characterOn) << "frame " << c.frame;
  }

  Picture counted;
  EXPECT_EQ(counted.Update(console, cursor, 0), TextConsole::kColumns * TextConsole::kRows) << "at first every cell";
  EXPECT_EQ(counted.Update(console, cursor, 1), 0) << "nothing changed";
  EXPECT_EQ(counted.Update(console, cursor, 8), 1) << "the cursor's cell";
  EXPECT_EQ(counted.Update(console, cursor, 16), 2) << "the cursor's cell and the blinking A";
  console.MoveCursor(40, 12);
  console.Write("x");
  EXPECT_EQ(counted.Update(console, TextCursor{41, 12, true}, 16), 3)
      << "the new character, and the cursor's old cell and its new one";
  EXPECT_EQ(Picture::NextBlinkChange(0), 8u);
  EXPECT_EQ(Picture::NextBlinkChange(8), 16u);
  EXPECT_EQ(Picture::NextBlinkChange(15), 16u);
}

}  // namespace
}  // namespace tipsnake

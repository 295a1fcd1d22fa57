/*
 * Checks the shapes in the text mode's font: which codes are blank, that the others differ, that
 * box lines meet across cells, and that blocks, shades and letters sit where they should. The
 * tests see the glyphs mostly through Lit, which reads one pixel; Row and Column turn a line of
 * pixels into a string, and the lowest and highest lit rows are found from those. Rows count
 * downwards from 0 at the top of the cell.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/text_mode_font.h"

namespace tipsnake {
namespace {

constexpr int kLastColumn = kGlyphWidth - 1;
constexpr int kLastRow = kGlyphHeight - 1;

bool Lit(int code, int x, int y) {
  // Bit 7 of a row's byte is its leftmost pixel, so 0x81 lights x = 0 and x = 7. x has to stay
  // within 0 to 7, or the shift count is wrong for the byte.
  return (TextModeFont()[static_cast<std::size_t>(code)][static_cast<std::size_t>(y)] >> (7 - x)) & 1;
}
int LitPixels(int code) {
  int lit = 0;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) lit += Lit(code, x, y);
  }
  return lit;
}
// The lit pixels of one column or one row, as a string of '#' and '.'.
std::string Column(int code, int x) {
  std::string pixels;
  for (int y = 0; y < kGlyphHeight; ++y) pixels += Lit(code, x, y) ? '#' : '.';
  return pixels;
}
std::string Row(int code, int y) {
  std::string pixels;
  for (int x = 0; x < kGlyphWidth; ++x) pixels += Lit(code, x, y) ? '#' : '.';
  return pixels;
}
// Gives -1 for a glyph with nothing lit, as HighestLitRow does, so a blank letter cannot pass for
// one that stands on a real row.
int LowestLitRow(int code) {
  for (int y = kLastRow; y >= 0; --y) {
    if (Row(code, y).find('#') != std::string::npos) return y;
  }
  return -1;
}
int HighestLitRow(int code) {
  for (int y = 0; y < kGlyphHeight; ++y) {
    if (Row(code, y).find('#') != std::string::npos) return y;
  }
  return -1;
}
// These codes share the empty glyph, so the test for distinct glyphs has to skip them, while the
// test before it requires them to be empty.
bool Blank(int code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

TEST(TextModeFont, OnlyTheNulTheSpaceAndTheNonBreakingSpaceAreBlank) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    if (Blank(code)) {
      EXPECT_EQ(LitPixels(code), 0);
    } else {
      EXPECT_GT(LitPixels(code), 0);
    }
  }
}

TEST(TextModeFont, EveryVisibleCharacterHasAGlyphOfItsOwn) {
  // The letters, digits and signs of 0x21..0x7E among them: no two share a glyph.
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      if (Blank(a) || Blank(b)) continue;
      EXPECT_NE(TextModeFont()[static_cast<std::size_t>(a)], TextModeFont()[static_cast<std::size_t>(b)])
          << "0x" << std::hex << a << " and 0x" << b;
    }
  }
}

TEST(TextModeFont, TheStraightLinesRunFromEdgeToEdge) {
  const int horizontal = 0xC4, vertical = 0xB3;  // ─ │
  bool across = false, down = false;
  // Both ends have to be lit in the same row; one row touching the left edge and another touching
  // the right would not make a line.
  for (int y = 0; y < kGlyphHeight; ++y) across = across || (Lit(horizontal, 0, y) && Lit(horizontal, kLastColumn, y));
  for (int x = 0; x < kGlyphWidth; ++x) down = down || (Lit(vertical, x, 0) && Lit(vertical, x, kLastRow));
  EXPECT_TRUE(across);
  EXPECT_TRUE(down);
  EXPECT_EQ(Row(horizontal, 0), "........");
  EXPECT_EQ(Column(vertical, 0), "................");
}

// Each box-drawing character by the lines that leave it at its left, right, top and bottom
// edges: '-' a single line, '=' a double one, '.' none (the vertical lines are '|' and '"').
struct BoxCharacter {
  int code;
  const char* edges;  // left, right, top, bottom
};
// Covers 0xB3 to 0xDA without a gap. 0xD6, for example, has nothing at the left, a single line at
// the right, nothing at the top and a double line at the bottom.
constexpr BoxCharacter kBoxCharacters[] = {
    {0xB3, "..||"}, {0xB4, "-.||"}, {0xB5, "=.||"}, {0xB6, "-.\"\""}, {0xB7, "-..\""}, {0xB8, "=..|"},
    {0xB9, "=.\"\""}, {0xBA, "..\"\""}, {0xBB, "=..\""}, {0xBC, "=.\"."}, {0xBD, "-.\"."}, {0xBE, "=.|."},
    {0xBF, "-..|"}, {0xC0, ".-|."}, {0xC1, "--|."}, {0xC2, "--.|"}, {0xC3, ".-||"}, {0xC4, "--.."},
    {0xC5, "--||"}, {0xC6, ".=||"}, {0xC7, ".-\"\""}, {0xC8, ".=\"."}, {0xC9, ".=.\""}, {0xCA, "==\"."},
    {0xCB, "==.\""}, {0xCC, ".=\"\""}, {0xCD, "==.."}, {0xCE, "==\"\""}, {0xCF, "==|."}, {0xD0, "--\"."},
    {0xD1, "==.|"}, {0xD2, "--.\""}, {0xD3, ".-\"."}, {0xD4, ".=|."}, {0xD5, ".=.|"}, {0xD6, ".-.\""},
    {0xD7, "--\"\""}, {0xD8, "==||"}, {0xD9, "-.|."}, {0xDA, ".-.|"},
};

TEST(TextModeFont, BoxLinesJoinTheirNeighboursLines) {
  // A line leaving one cell meets the same line in the next: its pixels at the edge are those
  // of the plain line (─ ═ │ ║) there.
  const std::string single_across = Column(0xC4, 0), double_across = Column(0xCD, 0);
  const std::string single_down = Row(0xB3, 0), double_down = Row(0xBA, 0);
  const std::string no_column(kGlyphHeight, '.'), no_row(kGlyphWidth, '.');
  // If the single and double lines looked alike at the edge, the comparisons below could not tell
  // a wrong kind of line from the right one.
  ASSERT_NE(single_across, double_across);
  ASSERT_NE(single_down, double_down);
  auto across = [&](char line) { return line == '-' ? single_across : line == '=' ? double_across : no_column; };
  auto down = [&](char line) { return line == '|' ? single_down : line == '"' ? double_down : no_row; };
  for (const BoxCharacter& box : kBoxCharacters) {
    SCOPED_TRACE(::testing::Message() << "0x" << std::hex << box.code << " " << box.edges);
    EXPECT_EQ(Column(box.code, 0), across(box.edges[0]));
    // Compared with the plain line's left column as well, so a line has to leave at the same
    // height as it enters the next cell.
    EXPECT_EQ(Column(box.code, kLastColumn), across(box.edges[1]));
    EXPECT_EQ(Row(box.code, 0), down(box.edges[2]));
    EXPECT_EQ(Row(box.code, kLastRow), down(box.edges[3]));
  }
}

TEST(TextModeFont, BlocksFillTheirPartOfTheCell) {
  struct Block {
    int code;
    int left, right, top, bottom;  // the lit rectangle, ends included
  };
  const Block blocks[] = {
      {0xDB, 0, 7, 0, 15},  // █
      {0xDF, 0, 7, 0, 7},   // ▀
      {0xDC, 0, 7, 8, 15},  // ▄
      {0xDD, 0, 3, 0, 15},  // ▌
      {0xDE, 4, 7, 0, 15},  // ▐
  };
  for (const Block& block : blocks) {
    SCOPED_TRACE(::testing::Message() << "0x" << std::hex << block.code);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        // Pixels outside the rectangle have to be dark too: 0xDD lights x 0 to 3 in all 16 rows,
        // 64 pixels, and leaves the other 64 unlit.
        const bool inside = x >= block.left && x <= block.right && y >= block.top && y <= block.bottom;
        EXPECT_EQ(Lit(block.code, x, y), inside) << "x " << x << " y " << y;
      }
    }
  }
}

// A cell has 8 * 16 = 128 pixels, so the counts are 32, 64 and 96. Only the number is checked, not
// the pattern.
TEST(TextModeFont, ShadesCoverAQuarterAHalfAndThreeQuarters) {
  EXPECT_EQ(LitPixels(0xB0), 128 / 4);      // ░
  EXPECT_EQ(LitPixels(0xB1), 128 / 2);      // ▒
  EXPECT_EQ(LitPixels(0xB2), 128 * 3 / 4);  // ▓
}

TEST(TextModeFont, LettersStandOnOneBaseline) {
  const std::string on_the_line = "ABHMXZ019aemnxz\x8E\x99";  // Ä Ö among them
  const std::string below_it = "gjpqy";
  const int baseline = LowestLitRow('H');
  const int cap_top = HighestLitRow('H');
  for (char c : on_the_line) {
    // Where char is signed, 0x8E would be -114 and index far outside the font; going through
    // unsigned char keeps it at 142.
    const int code = static_cast<unsigned char>(c);
    SCOPED_TRACE(code);
    EXPECT_EQ(LowestLitRow(code), baseline);
  }
  for (char c : below_it) {
    SCOPED_TRACE(c);
    EXPECT_GT(LowestLitRow(c), baseline);
    EXPECT_LT(LowestLitRow(c), kGlyphHeight);
  }
  for (char c : std::string("ABHXZ")) EXPECT_EQ(HighestLitRow(c), cap_top) << c;
  EXPECT_LT(HighestLitRow(0x8E), cap_top);  // Ä's dots sit above the capitals
  // Room above the capitals, and below the baseline for the descenders.
  EXPECT_GT(cap_top, 0);
  // The baseline is row 13 at the lowest, which leaves at least rows 14 and 15 for the descenders.
  EXPECT_LT(baseline, kLastRow - 1);
}

}  // namespace
}  // namespace tipsnake

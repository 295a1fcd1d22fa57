/*
 * Draws text in both fonts on a headless machine and judges it by the pixels left in the display
 * window and by where the pen ends up. The fixture's helpers clear the window, place the pen, draw
 * and hand back a copy, so two strings can be compared as whole screens. The window keeps the last
 * drawing, which is why a pixel count straight after a helper call belongs to that call. One test
 * works without the fixture: it renders both glyph tables into an indexed image and compares it
 * with a PNG under the source folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "backends/headless/headless_host.h"
#include "backends/png/indexed_png.h"
#include "graphics/large_font.h"
#include "graphics/large_glyph_table.h"
#include "graphics/small_font.h"
#include "graphics/small_glyph_table.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {
namespace {

struct Fonts : ::testing::Test {
  // The machine is built from the host, and members are built in the order they are declared, so
  // the host has to stay first.
  HeadlessHost host;
  Machine machine{host, "."};
  // A pen keeps its colour from one draw to the next, and drawing moves its x, so a test sets the
  // position again before each text it measures.
  SmallTextPen small;
  LargeTextPen large;

  std::span<std::uint8_t> Screen() { return machine.DisplayWindow(); }
  void FillWindow(std::uint8_t colour) { std::fill(Screen().begin(), Screen().end(), colour); }
  // Counts over all 65536 bytes of the window, not just the 64000 visible ones, so ink that strays
  // below the screen is counted too.
  int Count(std::uint8_t colour) { return static_cast<int>(std::count(Screen().begin(), Screen().end(), colour)); }
  std::vector<std::uint8_t> Copy() { return {Screen().begin(), Screen().end()}; }

  // The pen starts at 40 and the distance it moved is returned. Neither colour nor screen is
  // prepared, because the pixels play no part here.
  int LargeAdvanceOf(std::string_view text) {
    SetLargeTextPos(large, 40, 40);
    DrawLargeText(machine, large, text);
    EXPECT_EQ(large.y, 40);
    return large.x - 40;
  }
  std::vector<std::uint8_t> LargeDrawn(std::string_view text, std::int16_t x = 40) {
    FillWindow(0);
    SetLargeTextPos(large, x, 40);
    SetLargeTextColor(large, 5);
    DrawLargeText(machine, large, text);
    return Copy();
  }
  std::vector<std::uint8_t> SmallDrawn(std::string_view text) {
    FillWindow(0);
    SetSmallTextPos(small, 40, 40);
    SetSmallTextColor(small, 5);
    DrawSmallText(machine, small, text);
    return Copy();
  }
};

// Every glyph of both tables, the small font on the first line and the large font on the next two,
// each drawn at its running pen, cut out of the screen into a small indexed image.
IndexedImage RenderGlyphTables() {
  HeadlessHost host;
  Machine machine{host, "."};
  std::string smallGlyphs, largeGlyphs;
  for (const SmallGlyph& g : SmallGlyphTable) smallGlyphs.push_back(static_cast<char>(g.code));
  for (const LargeGlyph& g : LargeGlyphTable) largeGlyphs.push_back(static_cast<char>(g.code));
  SmallTextPen small;
  SetSmallTextPos(small, 2, 2);
  SetSmallTextColor(small, 1);
  DrawSmallText(machine, small, smallGlyphs);
  LargeTextPen large;
  SetLargeTextColor(large, 2);
  SetLargeTextPos(large, 2, 10);
  // The large glyphs need two lines: 23 of them at 8 pixels each end at 2 + 184 = 186, inside the
  // 192 columns that are cut out below.
  DrawLargeText(machine, large, std::string_view(largeGlyphs).substr(0, 23));
  SetLargeTextPos(large, 2, 20);
  DrawLargeText(machine, large, std::string_view(largeGlyphs).substr(23));

  IndexedImage image;
  image.width = 192;
  image.height = 30;
  for (int y = 0; y < image.height; ++y) {
    // The pixels are the pen colours themselves, 0 for background, 1 for small and 2 for large
    // text, so they serve unchanged as indexes into the three-entry palette.
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(GetPixel(machine, x, y));
  }
  image.palette = {{0, 0, 0}, {255, 255, 255}, {255, 255, 85}};
  return image;
}

TEST(FontGlyphTables, EveryGlyphMatchesTheGoldenImage) {
  const char* sourceDir = std::getenv("TIPSNAKE_SOURCE_DIR");
  ASSERT_NE(sourceDir, nullptr) << "TIPSNAKE_SOURCE_DIR must name the source folder";
  const std::filesystem::path golden = std::filesystem::path(sourceDir) / "tests/graphics/fixtures/glyph_tables.png";
  const IndexedImage rendered = RenderGlyphTables();
  const char* update = std::getenv("TIPSNAKE_UPDATE_GOLDEN");
  // An update run writes the image and then carries on into the comparison, so the file just
  // written must also read back equal.
  if (update && std::string(update) == "1") {
    std::string error;
    ASSERT_TRUE(WriteIndexedPng(golden, rendered, &error)) << error;
  }
  std::string error;
  const std::optional<IndexedImage> expected = ReadIndexedPng(golden, &error);
  ASSERT_TRUE(expected) << error << " (set TIPSNAKE_UPDATE_GOLDEN=1 to write it)";
  EXPECT_EQ(expected->width, rendered.width);
  EXPECT_EQ(expected->height, rendered.height);
  EXPECT_EQ(expected->palette, rendered.palette);
  // The sizes have to agree before the loop, which indexes both images with one counter. Inside it
  // the first differing pixel ends the test, instead of up to 192 * 30 = 5760 failures being
  // reported.
  ASSERT_EQ(expected->pixels.size(), rendered.pixels.size());
  for (std::size_t i = 0; i < rendered.pixels.size(); ++i) {
    ASSERT_EQ(expected->pixels[i], rendered.pixels[i])
        << "pixel (" << i % rendered.width << ", " << i / rendered.width << ")";
  }
}

TEST_F(Fonts, LargeAdvances) {
  struct Case {
    std::string text;
    int advance;
  };
  for (const Case& c : {Case{"", 0}, Case{"Ii", 10}, Case{"1.5", 18}, Case{" ", 8}, Case{"A", 8}, Case{"0", 8},
                        Case{"1", 6}, Case{":,", 8}, Case{"'", 3}, Case{"-?/*", 32}, Case{"_", 8},
                        Case{"\x8E\x84\x99\x94", 32}, Case{"!", 0}, Case{"{", 0}, Case{"\x81", 0}}) {
    EXPECT_EQ(LargeAdvanceOf(c.text), c.advance) << c.text;
  }
  // The length is given because a plain literal would end at the zero byte. The 8 is the advance
  // of A alone.
  EXPECT_EQ(LargeAdvanceOf(std::string("\0A", 2)), 8) << "code 0 is not in the font";
}

TEST_F(Fonts, LargeCharactersOutsideTheFontDrawNothingAndDoNotMoveThePen) {
  // The screens match only if the skipped characters leave the pen at 40. Had either moved it, the
  // A would stand further right.
  EXPECT_EQ(LargeDrawn("!{A"), LargeDrawn("A"));
  EXPECT_EQ(LargeDrawn(""), LargeDrawn(" "));
  EXPECT_EQ(Count(5), 0);
  EXPECT_EQ(LargeDrawn("*"), LargeDrawn(" ")) << "the glyph of * is empty";
}

TEST_F(Fonts, LargeLowerCaseAndCodePageUmlautsShareTheCapitalsGlyphs) {
  EXPECT_EQ(LargeDrawn("abcdefghijklmnopqrstuvwxyz"), LargeDrawn("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_EQ(LargeDrawn("\x84\x94"), LargeDrawn("\x8E\x99"));
  const std::vector<std::uint8_t> twoIs = LargeDrawn("Ii");
  EXPECT_EQ(twoIs[PixelOffset(43, 41)], 5) << "the stroke of I is column 3";
  EXPECT_EQ(twoIs[PixelOffset(48, 41)], 5) << "the second I, five pixels on";
  // The window still holds "Ii", so this is 7 pixels for each of the two letters.
  EXPECT_EQ(Count(5), 14);
}

TEST_F(Fonts, LargeGlyphsLeaveTheScreenAloneWhereTheyHoldNoInk) {
  FillWindow(77);
  SetLargeTextPos(large, 10, 10);
  SetLargeTextColor(large, 4);
  DrawLargeText(machine, large, "O");
  EXPECT_EQ(Count(4), 18);
  // Together with the 18 pixels of ink this accounts for the whole window, so no third colour was
  // written anywhere.
  EXPECT_EQ(Count(77), 65536 - 18);
  EXPECT_EQ(GetPixel(machine, 13, 13), 77) << "inside the O";
}

TEST_F(Fonts, LargeUnderscorePaintsASquareShiftedOnePixelRightAndDown) {
  FillWindow(7);
  SetLargeTextPos(large, 100, 50);
  SetLargeTextColor(large, 3);
  DrawLargeText(machine, large, "_");
  EXPECT_EQ(large.x, 108);
  // With the pen at (100, 50) the square covers columns 101 to 108 and rows 51 to 58, 8 by 8
  // pixels. The pen moves on by 8, so a following underscore would start at column 109 and leave
  // no gap.
  EXPECT_EQ(Count(3), 64);
  EXPECT_EQ(GetPixel(machine, 101, 51), 3);
  EXPECT_EQ(GetPixel(machine, 108, 58), 3);
  EXPECT_EQ(GetPixel(machine, 100, 51), 7);
  EXPECT_EQ(GetPixel(machine, 101, 50), 7);

  // Erasing: the dots of Ä in row 0 and the arm of Y in column 0 stay.
  for (const char* text : {"\x8E", "Y", "?", "'"}) {
    FillWindow(0);
    SetLargeTextPos(large, 100, 50);
    DrawLargeText(machine, large, text);
    const int ink = Count(3);
    SetLargeTextPos(large, 100, 50);
    SetLargeTextColor(large, 0);
    DrawLargeText(machine, large, "_");
    // Back to the drawing colour before the next text, which would otherwise be drawn in colour 0
    // on a black window and leave no ink to count.
    SetLargeTextColor(large, 3);
    EXPECT_GT(Count(3), 0) << text;
    EXPECT_LT(Count(3), ink) << text;
    for (int i = 1; i <= 8; ++i) {
      for (int j = 1; j <= 8; ++j) EXPECT_EQ(GetPixel(machine, 100 + i, 50 + j), 0) << text;
    }
  }
}

TEST_F(Fonts, LargeTextPastColumn319ContinuesOnTheNextRows) {
  SetLargeTextPos(large, 10, 20);
  SetLargeTextColor(large, 6);
  DrawLargeText(machine, large, std::string(42, '_'));
  // The pen's x is not wrapped: it ends at 346 with y unchanged, though the pixels went on into
  // the next rows.
  EXPECT_EQ(large.x, 10 + 42 * 8);
  // Columns 11 to 346 of rows 21 to 28; columns 320 to 346 are columns 0 to 26 of the next row,
  // where columns 11 to 26 of rows 22 to 28 are painted twice.
  EXPECT_EQ(Count(6), 336 * 8 - 16 * 7);
  for (int y = 21; y <= 28; ++y) {
    EXPECT_EQ(GetPixel(machine, 319, y), 6);
    EXPECT_EQ(GetPixel(machine, 0, y + 1), 6) << "column 320 is column 0 of the next row";
    EXPECT_EQ(GetPixel(machine, 10, y + 1), 6);
  }
  EXPECT_EQ(GetPixel(machine, 0, 21), 0);
  EXPECT_EQ(GetPixel(machine, 26, 29), 6) << "column 346 of row 28";
  EXPECT_EQ(GetPixel(machine, 27, 29), 0);
}

TEST_F(Fonts, SmallTextMovesThePenFourPixelsPerCharacter) {
  for (std::string text : {std::string(), std::string(" "), std::string("!(\x84"), std::string("A1_b"),
                           std::string(200, '8')}) {
    // A start left of the screen is allowed. From -7, the 200 eights take the pen to 793, and
    // characters without a glyph move it as well, unlike in the large font.
    SetSmallTextPos(small, -7, 33);
    DrawSmallText(machine, small, text);
    EXPECT_EQ(small.x, -7 + 4 * static_cast<int>(text.size())) << text;
    EXPECT_EQ(small.y, 33);
  }
}

TEST_F(Fonts, SmallCharactersWithoutAGlyphDrawNothing) {
  // The small font has its umlauts at the braces, as the next test shows, so the code page's
  // umlauts draw nothing here.
  EXPECT_EQ(SmallDrawn(" !(\x84\x8E}~"), SmallDrawn(""));
  EXPECT_EQ(Count(5), 0);
  EXPECT_EQ(SmallDrawn("!A"), SmallDrawn(" A")) << "the next character lands 4 pixels on";
}

TEST_F(Fonts, SmallLowerCaseIsDrawnAsCapitalsAndTheBracesAsUmlauts) {
  EXPECT_EQ(SmallDrawn("abcdefghijklmnopqrstuvwxyz"), SmallDrawn("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  const std::vector<std::uint8_t> umlauts = SmallDrawn("{|");
  // Must come before the next SmallDrawn, which clears the window.
  EXPECT_EQ(Count(5), 10 + 8);
  EXPECT_EQ(umlauts[PixelOffset(40, 40)], 5) << "the left dot of the A umlaut";
  EXPECT_EQ(umlauts[PixelOffset(41, 40)], 0);
  EXPECT_EQ(SmallDrawn("Z"), SmallDrawn("2")) << "Z and 2 share a bitmap";
}

TEST_F(Fonts, SmallGlyphsAreTransparentWhereTheyHoldNoInk) {
  FillWindow(77);
  SetSmallTextPos(small, 10, 10);
  SetSmallTextColor(small, 254);
  DrawSmallText(machine, small, "O");
  EXPECT_EQ(Count(254), 8);
  EXPECT_EQ(GetPixel(machine, 11, 12), 77);
}

TEST_F(Fonts, SmallUnderscoreBlanksTheCellTheGapAndTheRowBelowToColourZero) {
  FillWindow(7);
  SetSmallTextPos(small, 130, 50);
  SetSmallTextColor(small, 5);
  DrawSmallText(machine, small, "_");
  // Four columns by six rows: a glyph is 3 by 5 pixels, and the gap column and the row below are
  // blanked with it. Unlike the large underscore, the block starts right at the pen.
  EXPECT_EQ(Count(0), 24);
  for (int y = 50; y <= 55; ++y) {
    for (int x = 130; x <= 133; ++x) EXPECT_EQ(GetPixel(machine, x, y), 0);
  }
  EXPECT_EQ(Count(5), 0) << "the pen colour is ignored";
}

TEST_F(Fonts, SmallTextPastColumn319ContinuesOnTheNextRow) {
  SetSmallTextPos(small, 318, 10);
  SetSmallTextColor(small, 5);
  DrawSmallText(machine, small, "-");
  // The dash lies in the glyph's row 2 and is three pixels wide, so from (318, 10) it covers
  // columns 318 to 320 of row 12.
  EXPECT_EQ(GetPixel(machine, 318, 12), 5);
  EXPECT_EQ(GetPixel(machine, 319, 12), 5);
  EXPECT_EQ(GetPixel(machine, 0, 13), 5) << "column 320 of row 12";
  SetSmallTextPos(small, -1, 0);
  DrawSmallText(machine, small, "-");
  // Offset 320 * 2 - 1 = 639, which is column 319 of row 1.
  EXPECT_EQ(Screen()[PixelOffset(0, 2) - 1], 5) << "column -1 is the end of the row above";
}

}  // namespace
}  // namespace tipsnake

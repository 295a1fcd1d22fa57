/*
 * Tests the converter that turns the console font, a PCF file, into source text for the text
 * mode's glyphs. ConvertConsoleFont is run on the real font and on damaged, missing or unsuitable
 * files, whose one-line problems ProblemOf extracts. The later tests read the font into a PcfFont,
 * alter its glyphs and pass it to ConsoleGlyphsOf, so they reach faults that no file at hand
 * contains. All of it depends on the console font being readable at the path the build supplies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console_font.h"
#include "pcf_font.h"
#include "support/temp_folder.h"

namespace tipsnake::font {
namespace {

const std::filesystem::path kConsoleFont = TIPSNAKE_CONSOLE_FONT;

// The problem the converter reports for a file: one line, naming the file first.
std::string ProblemOf(const std::filesystem::path& file) {
  // Only a FontError is caught; an exception of another type leaves the function and fails the
  // test that called it.
  try {
    ConvertConsoleFont(file);
  } catch (const FontError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // Drops the file name and the two characters of ": ", so the tests can compare the problem
    // alone.
    return message.substr(file.string().size() + 2);
  }
  ADD_FAILURE() << file << " was converted";
  return "";
}

// Another face of the same family beside the console font's, where the package has it.
std::filesystem::path Sibling(const std::string& name) { return kConsoleFont.parent_path() / name; }

TEST(FontConverter, ConvertsTheConsoleFont) {
  const std::string source = ConvertConsoleFont(kConsoleFont);
  EXPECT_NE(source.find("TextModeFont()"), std::string::npos);
  // Code-page-437 character 0xDB is the full block, U+2588; its comment in the output shows that
  // characters are matched to glyphs through Unicode.
  EXPECT_NE(source.find("// 0xDB U+2588"), std::string::npos);
}

TEST(FontConverter, SaysWhatIsWrongWithAFileItCannotUse) {
  testing::TempFolder folder;
  std::ifstream in(kConsoleFont, std::ios::binary);
  const std::string gzipped(std::istreambuf_iterator<char>(in), {});
  const std::vector<std::uint8_t> pcf = ReadMaybeGzipFile(kConsoleFont);
  ASSERT_GT(gzipped.size(), 1000u);
  // Shows that the installed file really is compressed. The cases below cut both forms: gzipped
  // holds the bytes as stored, pcf the same font unpacked.
  ASSERT_GT(pcf.size(), gzipped.size());
  auto plain = [&](std::size_t size) { return std::string(pcf.begin(), pcf.begin() + static_cast<std::ptrdiff_t>(size)); };

  const std::string not_pcf = "is not a PCF font (it does not begin with \\1fcp)";
  // A gzip file ends in 8 bytes of checksum and length, so the case without its last 4 bytes has
  // all its font data and must still be refused. The plain cuts get past decompression and test
  // the PCF reader's own bounds.
  const struct {
    std::string name;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"empty.pcf", "", not_pcf},
      {"text.bdf", "STARTFONT 2.1\n", not_pcf},
      {"half.pcf.gz", gzipped.substr(0, gzipped.size() / 2), "is damaged: its compressed data ends early"},
      {"no-trailer.pcf.gz", gzipped.substr(0, gzipped.size() - 4), "is damaged: its compressed data ends early"},
      {"100-bytes.pcf", plain(100), "is damaged: it ends before its tables do"},
      {"a-third.pcf", plain(pcf.size() / 3), "is damaged: it ends before its tables do"},
      {"10-bytes-short.pcf", plain(pcf.size() - 10), "is damaged: its accelerators table ends early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(c.name, c.bytes);
    EXPECT_EQ(ProblemOf(folder / c.name), c.problem);
  }
  EXPECT_EQ(ProblemOf(folder / "missing.pcf.gz"), "cannot be opened: No such file or directory");
  // A folder can be opened on Linux but not read, so this reaches a different message from the
  // missing file.
  EXPECT_EQ(ProblemOf(folder.path()), "cannot be read: Is a directory");
}

TEST(FontConverter, RefusesAFontOfAnotherSizeOrEncoding) {
  const struct {
    std::string file;
    std::string problem;
  } fonts[] = {
      {"ter-u14b_unicode.pcf.gz", "is not a font of 8 by 16 pixels (its glyphs are 8 wide and 14 tall)"},
      {"ter-u16b_iso-8859-1.pcf.gz", "is not a Unicode font (its characters are ISO8859-1)"},
  };
  for (const auto& font : fonts) {
    // GTEST_SKIP returns from the whole test, so if the first face is missing the second isn't
    // tried either.
    if (!std::filesystem::exists(Sibling(font.file))) GTEST_SKIP() << Sibling(font.file) << " is not installed";
    EXPECT_EQ(ProblemOf(Sibling(font.file)), font.problem);
  }
}

TEST(FontConverter, NamesACharacterTheFontLacks) {
  PcfFont font = ReadPcfFont(kConsoleFont);
  // erase returns the number removed; 1 proves that the font had the glyph, so the error below
  // comes from its removal.
  ASSERT_EQ(font.glyphs.erase(U'\u2592'), 1u);
  try {
    ConsoleGlyphsOf(font);
    ADD_FAILURE() << "converted without a glyph for the medium shade";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "has no glyph for U+2592 (code-page-437 character 0xB1)");
  }
}

// The glyph cut down to its ink, as fonts that keep no blank rows and columns have them.
PcfGlyph CutToInk(const PcfGlyph& glyph) {
  // The bitmap's width is the distance between the bearings; glyph.width is a separate metric,
  // which the cut glyph keeps unchanged.
  const int width = glyph.right_bearing - glyph.left_bearing, height = glyph.ascent + glyph.descent;
  // Each bound starts beyond the opposite edge, so the first lit pixel sets all four, and right
  // stays -1 if there is none.
  int left = width, right = -1, top = height, bottom = -1;  // the ink, ends included
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      if (!glyph.Lit(x, row)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (right < 0) return PcfGlyph{0, 0, glyph.width, 0, 0, {}};  // no ink at all
  // Moves the metrics with the ink so that it stays in place. With left bearing 0, ascent 12 and
  // ink in columns 1 to 6 and rows 3 to 11, the bearings become 1 and 7, the ascent 9 and the
  // descent 0: 6 by 9 pixels.
  PcfGlyph cut{glyph.left_bearing + left, glyph.left_bearing + right + 1, glyph.width, glyph.ascent - top,
               bottom + 1 - glyph.ascent, {}};
  for (int row = top; row <= bottom; ++row) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(cut.RowBytes()));
    for (int x = left; x <= right; ++x) {
      // The leftmost pixel is a byte's highest bit: an offset of 10 from left sets 0x20 in byte 1.
      if (glyph.Lit(x, row)) bits[static_cast<std::size_t>((x - left) / 8)] |= static_cast<std::uint8_t>(0x80 >> ((x - left) % 8));
    }
    cut.rows.insert(cut.rows.end(), bits.begin(), bits.end());
  }
  return cut;
}

TEST(FontConverter, PlacesEachGlyphAtItsMetrics) {
  // Our font's glyphs all fill the cell; cut to their ink they must land on the same pixels.
  const PcfFont font = ReadPcfFont(kConsoleFont);
  PcfFont cut = font;
  int smaller = 0;
  for (auto& [character, glyph] : cut.glyphs) {
    glyph = CutToInk(glyph);
    smaller += glyph.ascent + glyph.descent < kGlyphHeight;
  }
  // Guards the comparison below, which would prove nothing if the cutting had left the glyphs as
  // they were.
  EXPECT_GT(smaller, 1000);
  EXPECT_EQ(ConsoleGlyphsOf(cut), ConsoleGlyphsOf(font));

  PcfGlyph& tall = cut.glyphs.at(U'A');
  tall.ascent += font.ascent;  // a glyph above the top of the cell
  // Adds as many full rows on top as the ascent grew, since the bitmap must have a row for each
  // line of ascent and descent. The glyph is then wrong in its position alone.
  tall.rows.insert(tall.rows.begin(), static_cast<std::size_t>(font.ascent * tall.RowBytes()), 0xFF);
  try {
    ConsoleGlyphsOf(cut);
    ADD_FAILURE() << "converted a glyph that reaches out of the cell";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "has a glyph for U+0041 (code-page-437 character 0x41) that reaches out of its cell");
  }
}

}  // namespace
}  // namespace tipsnake::font

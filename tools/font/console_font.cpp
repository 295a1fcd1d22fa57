#include "console_font.h"

#include <cstdio>
#include <exception>

#include "backends/terminal/cp437.h"

namespace tipsnake::font {

namespace {

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string CharacterName(int code, char32_t character) {
  return "U+" + Hex(static_cast<unsigned>(character), 4) + " (code-page-437 character 0x" +
         Hex(static_cast<unsigned>(code), 2) + ")";
}

bool Blank(int code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

}  // namespace

ConsoleGlyphs ConsoleGlyphsOf(const PcfFont& font) {
  if (font.charset.rfind("ISO10646-", 0) != 0) {
    throw std::runtime_error("is not a Unicode font (its characters are " +
                             (font.charset.empty() ? std::string("not named") : font.charset) + ")");
  }
  if (font.min_width != kGlyphWidth || font.max_width != kGlyphWidth || font.ascent + font.descent != kGlyphHeight) {
    throw std::runtime_error("is not a font of 8 by 16 pixels (its glyphs are " +
                             (font.min_width == font.max_width ? std::to_string(font.max_width)
                                                               : std::to_string(font.min_width) + " to " +
                                                                     std::to_string(font.max_width)) +
                             " wide and " + std::to_string(font.ascent + font.descent) + " tall)");
  }
  ConsoleGlyphs glyphs{};
  for (int code = 0; code < 256; ++code) {
    if (Blank(code)) continue;
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    const auto found = font.glyphs.find(character);
    if (found == font.glyphs.end()) throw std::runtime_error("has no glyph for " + CharacterName(code, character));
    const PcfGlyph& glyph = found->second;
    // The cell's rows run from the font's ascent above the baseline to its descent below.
    const int top = font.ascent - glyph.ascent;
    if (glyph.left_bearing < 0 || glyph.right_bearing > kGlyphWidth || top < 0 ||
        top + glyph.ascent + glyph.descent > kGlyphHeight) {
      throw std::runtime_error("has a glyph for " + CharacterName(code, character) + " that reaches out of its cell");
    }
    TextModeGlyph& cell = glyphs[static_cast<std::size_t>(code)];
    for (int row = 0; row < glyph.ascent + glyph.descent; ++row) {
      for (int x = 0; x < glyph.right_bearing - glyph.left_bearing; ++x) {
        if (glyph.Lit(x, row)) cell[static_cast<std::size_t>(top + row)] |= static_cast<std::uint8_t>(0x80 >> (glyph.left_bearing + x));
      }
    }
  }
  return glyphs;
}

std::string ConsoleFontSource(const ConsoleGlyphs& glyphs, const std::string& font_name) {
  std::string source =
      "// The console font, converted by tipsnake-font-from-pcf from " + font_name +
      "\n// (Terminus Font by Dimitar Toshkov Zhekov, SIL Open Font License 1.1: see packaging/copyright).\n"
      "// Made by the build; do not edit.\n"
      "#include \"monitor/text_mode_font.h\"\n\n"
      "namespace tipsnake {\n\n"
      "namespace {\n\n"
      "constexpr std::array<TextModeGlyph, 256> kFont = {{\n";
  for (int code = 0; code < 256; ++code) {
    source += "    {{";
    for (std::size_t row = 0; row < glyphs[0].size(); ++row) {
      source += (row == 0 ? "0x" : ", 0x") + Hex(glyphs[static_cast<std::size_t>(code)][row], 2);
    }
    source += "}},  // 0x" + Hex(static_cast<unsigned>(code), 2);
    if (!Blank(code)) source += " U+" + Hex(static_cast<unsigned>(Cp437ToUnicode(static_cast<std::uint8_t>(code))), 4);
    source += "\n";
  }
  source +=
      "}};\n\n"
      "}  // namespace\n\n"
      "const std::array<TextModeGlyph, 256>& TextModeFont() { return kFont; }\n\n"
      "}  // namespace tipsnake\n";
  return source;
}

std::string ConvertConsoleFont(const std::filesystem::path& pcf_file) {
  const PcfFont font = ReadPcfFont(pcf_file);
  try {
    return ConsoleFontSource(ConsoleGlyphsOf(font), pcf_file.filename().string());
  } catch (const FontError&) {
    throw;
  } catch (const std::exception& e) {
    throw FontError(pcf_file.string() + ": " + e.what());
  }
}

}  // namespace tipsnake::font

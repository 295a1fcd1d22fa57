#pragma once
#include <array>
#include <filesystem>
#include <string>

#include "monitor/text_mode_font.h"
#include "pcf_font.h"

namespace tipsnake::font {

using ConsoleGlyphs = std::array<TextModeGlyph, 256>;

// The glyph of each code-page-437 character in a Unicode font of 8 by 16 pixels, each placed in
// its cell at its metrics so that the baselines line up; 0, the space and 255 are blank. A
// std::runtime_error when the font is not such a font or lacks a character.
ConsoleGlyphs ConsoleGlyphsOf(const PcfFont& font);

// The C++ source of TextModeFont() with these glyphs; `font_name` is said in its first line.
std::string ConsoleFontSource(const ConsoleGlyphs& glyphs, const std::string& font_name);

// The console font converted from a PCF file: the source of TextModeFont(). A FontError naming
// the file and the problem when the file cannot be read or is not a font we can use.
std::string ConvertConsoleFont(const std::filesystem::path& pcf_file);

}  // namespace tipsnake::font

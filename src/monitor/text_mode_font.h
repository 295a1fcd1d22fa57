#pragma once
#include <array>
#include <cstdint>

namespace tipsnake {

inline constexpr int kGlyphWidth = 8, kGlyphHeight = 16;

// One character's 16 rows; bit 7 of a row is its leftmost pixel.
using TextModeGlyph = std::array<std::uint8_t, kGlyphHeight>;

// The console font: the glyph of every code-page-437 character 0..255.
const std::array<TextModeGlyph, 256>& TextModeFont();

}  // namespace tipsnake

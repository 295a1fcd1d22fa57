#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tipsnake::font {

// A font file that cannot be read or used; what() names the file and the problem in one line.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One glyph of a bitmap font at its metrics: `rows` holds ascent + descent rows, each
// (right_bearing - left_bearing + 7) / 8 bytes, bit 7 of a byte its leftmost pixel.
struct PcfGlyph {
  int left_bearing = 0;   // the first pixel column, from the origin
  int right_bearing = 0;  // one past the last pixel column
  int width = 0;          // how far the origin moves on
  int ascent = 0;         // rows above the baseline
  int descent = 0;        // rows below it
  std::vector<std::uint8_t> rows;

  int RowBytes() const { return (right_bearing - left_bearing + 7) / 8; }
  bool Lit(int x, int row) const {  // x from the left bearing, row from the top
    return (rows[static_cast<std::size_t>(row * RowBytes() + x / 8)] >> (7 - x % 8)) & 1;
  }
};

// What we take from a PCF font (the X server's bitmap font format).
struct PcfFont {
  int ascent = 0;  // the font's rows above and below the baseline
  int descent = 0;
  int min_width = 0;  // the narrowest and the widest advance of its glyphs
  int max_width = 0;
  std::string charset;  // CHARSET_REGISTRY-CHARSET_ENCODING, as "ISO10646-1"
  std::map<char32_t, PcfGlyph> glyphs;  // by the font's encoding of its characters
};

// The bytes of a file, gzip'd or plain.
std::vector<std::uint8_t> ReadMaybeGzipFile(const std::filesystem::path& path);

// The font in the bytes of a PCF file; a std::runtime_error saying what is wrong when they are
// not one.
PcfFont ParsePcfFont(const std::vector<std::uint8_t>& bytes);

// The font of a PCF file (as X keeps them, usually gzip'd); a FontError naming the file.
PcfFont ReadPcfFont(const std::filesystem::path& path);

}  // namespace tipsnake::font

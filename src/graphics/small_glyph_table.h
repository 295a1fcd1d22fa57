#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tipsnake {

// One glyph of the small font: five rows from the top, each three marks from left to right,
// '#' ink and '.' transparent, rows separated by a blank.
struct SmallGlyph {
  std::uint8_t code;  // the character that draws it
  std::string_view rows;
  constexpr bool Ink(int column, int row) const { return rows[row * 4 + column] == '#'; }
};

// The 3 by 5 glyphs: A to Z, Ä and Ö, the digits, and - . : /. Z and 2 share one bitmap.
inline constexpr std::array<SmallGlyph, 42> SmallGlyphTable = {{
    {'A', ".#. #.# #.# ### #.#"},
    {'B', "##. #.# ##. #.# ##."},
    {'C', "### #.. #.. #.. ###"},
    {'D', "##. #.# #.# #.# ##."},
    {'E', "### #.. ##. #.. ###"},
    {'F', "### #.. ##. #.. #.."},
    {'G', "### #.. ### #.# ###"},
    {'H', "#.# #.# ### #.# #.#"},
    {'I', ".#. .#. .#. .#. .#."},
    {'J', "..# ..# ..# #.# ###"},
    {'K', "#.. #.# ##. ##. #.#"},
    {'L', "#.. #.. #.. #.. ###"},
    {'M', "#.# ### #.# #.# #.#"},
    {'N', "#.# ### ### ### #.#"},
    {'O', ".#. #.# #.# #.# .#."},
    {'P', "### #.# ### #.. #.."},
    {'Q', "### #.# #.# ##. #.#"},
    {'R', "### #.# ### ##. #.#"},
    {'S', "### #.. ### ..# ###"},
    {'T', "### .#. .#. .#. .#."},
    {'U', "#.# #.# #.# #.# ###"},
    {'V', "#.# #.# #.# #.# .#."},
    {'W', "#.# #.# #.# ### ###"},
    {'X', "#.# #.# .#. #.# #.#"},
    {'Y', "#.# #.# .#. .#. .#."},
    {'Z', "### ..# .#. #.. ###"},
    {'{', "#.# .#. #.# ### #.#"},  // Ä, drawn for {
    {'|', "#.# .#. #.# #.# .#."},  // Ö, drawn for the vertical bar
    {'0', "### #.# #.# #.# ###"},
    {'1', ".#. ##. .#. .#. .#."},
    {'2', "### ..# .#. #.. ###"},
    {'3', "### ..# .## ..# ###"},
    {'4', "#.# #.# ### ..# ..#"},
    {'5', "### #.. ##. ..# ##."},
    {'6', "### #.. ### #.# ###"},
    {'7', "### ..# ..# .#. .#."},
    {'8', "### #.# ### #.# ###"},
    {'9', "### #.# ### ..# ###"},
    {'-', "... ... ### ... ..."},
    {'.', "... ... ... ... .#."},
    {':', "... .#. ... .#. ..."},
    {'/', "..# ... .#. ... #.."},
}};

}  // namespace tipsnake

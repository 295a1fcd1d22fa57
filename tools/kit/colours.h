#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

#include "data_set.h"

namespace tipsnake::kit {

// One DAC colour: red, green and blue of 0..63.
struct Rgb6 {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb6&) const = default;
};

// The 256 colours of a picture, as its palette block holds them.
struct ColourTable {
  std::array<Rgb6, 256> entries{};

  Rgb6& operator[](int index) { return entries[static_cast<std::size_t>(index)]; }
  const Rgb6& operator[](int index) const { return entries[static_cast<std::size_t>(index)]; }
  // Entries first..last as an even ramp through the given colours (at least two), rounded.
  void Ramp(int first, int last, std::initializer_list<Rgb6> stops);

  std::array<std::uint8_t, kPaletteBlockBytes> Block() const;
  static ColourTable FromBlock(const std::array<std::uint8_t, kPaletteBlockBytes>& block);
};

// The game's own colours (entries 1..34 and the snake ramp 199..219) that the game writes over
// a picture's palette; pictures that show game things keep them in their palettes too.
bool IsGamePaletteEntry(int index);
void ApplyGamePalette(ColourTable& colours);
// The palette the game shows sprites with: the game colours, 94 as in play, the rest black.
ColourTable SpritePalette();
// The palette in force on the exit screen: the game colours with entries 1..5 changed, the rest black.
ColourTable ExitScreenPalette();
// The palette of the result screen after a place in the table was earned: game colours, the
// banner and the name request lit, 255 purple, the rest black.
ColourTable ResultScreenPalette();

// Colour rules of the game.
constexpr bool IsDeadlyColour(std::uint8_t c) { return c >= 199; }
constexpr bool IsItemColour(std::uint8_t c) { return (c >= 1 && c <= 31) || c == 94; }

// Perceived brightness of a colour, 0..63.
double Brightness(Rgb6 colour);

}  // namespace tipsnake::kit

/*
 * Builds and converts palettes of 256 six-bit colours. A table starts all black, is filled by Ramp
 * or by direct assignment, and goes to and from the 768-byte block form through Block and
 * FromBlock. The screen palettes lay down the game colours first and then put their own entries on
 * top.
 */
#include "colours.h"

#include <cmath>
#include <vector>

#include "graphics/game_palette_table.h"

namespace tipsnake::kit {

namespace {

// The difference is taken as int, so a falling channel works too: 8 to 3 at t = 0.5 gives 5.5,
// rounded to 6.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t) {
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

}  // namespace

void ColourTable::Ramp(int first, int last, std::initializer_list<Rgb6> stops) {
  const std::vector<Rgb6> points(stops);
  const int count = last - first;
  for (int i = 0; i <= count; ++i) {
    // Whole positions fall on a stop: with 24 entries and four stops, i = 23 gives 3.0. A ramp of
    // one entry would divide by zero, so it takes the first stop.
    const double position = count == 0 ? 0.0 : static_cast<double>(i) * static_cast<double>(points.size() - 1) / count;
    std::size_t segment = static_cast<std::size_t>(position);
    // The last entry lands on the last stop, which starts no segment. With four stops, 3 becomes 2
    // and t becomes 1, which gives that stop exactly.
    if (segment >= points.size() - 1) segment = points.size() - 2;
    const double t = position - static_cast<double>(segment);
    const Rgb6 a = points[segment], b = points[segment + 1];
    (*this)[first + i] = {Mix(a.red, b.red, t), Mix(a.green, b.green, t), Mix(a.blue, b.blue, t)};
  }
}

std::array<std::uint8_t, kPaletteBlockBytes> ColourTable::Block() const {
  std::array<std::uint8_t, kPaletteBlockBytes> block{};
  for (std::size_t i = 0; i < 256; ++i) {
    block[3 * i] = entries[i].red;
    block[3 * i + 1] = entries[i].green;
    block[3 * i + 2] = entries[i].blue;
  }
  return block;
}

ColourTable ColourTable::FromBlock(const std::array<std::uint8_t, kPaletteBlockBytes>& block) {
  ColourTable colours;
  for (std::size_t i = 0; i < 256; ++i) colours.entries[i] = {block[3 * i], block[3 * i + 1], block[3 * i + 2]};
  return colours;
}

bool IsGamePaletteEntry(int index) { return (index >= 1 && index <= 34) || (index >= 199 && index <= 219); }

void ApplyGamePalette(ColourTable& colours) {
  for (const GamePaletteEntry& entry : GamePaletteTable) colours[entry.index] = {entry.red, entry.green, entry.blue};
}

ColourTable SpritePalette() {
  ColourTable colours;
  ApplyGamePalette(colours);
  colours[94] = {63, 41, 31};
  return colours;
}

ColourTable ExitScreenPalette() {
  ColourTable colours;
  ApplyGamePalette(colours);
  // These entries lie inside the game range, so they must be set after ApplyGamePalette, which
  // would overwrite them.
  colours[1] = {30, 0, 63};
  colours[2] = {30, 0, 30};
  colours[3] = {63, 0, 30};
  colours[4] = {63, 0, 63};
  colours[5] = {63, 63, 63};
  return colours;
}

ColourTable ResultScreenPalette() {
  ColourTable colours;
  ApplyGamePalette(colours);
  for (int i = 50; i <= 68; ++i) colours[i] = {63, 63, 63};
  colours[255] = {60, 30, 63};
  return colours;
}

// The weights add up to 1, so white (63, 63, 63) gives 63.
double Brightness(Rgb6 colour) { return 0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue; }

}  // namespace tipsnake::kit

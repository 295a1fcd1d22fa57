#pragma once
#include <array>
#include <cstdint>

#include "pc/vga.h"

namespace tipsnake {

// A 6-bit DAC intensity as an 8-bit one: round(v * 255 / 63), so 63 is full brightness.
constexpr std::uint8_t DacToEightBit(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 63) * 255 * 2 + 63) / (63 * 2));
}

// The 256 DAC entries as 32-bit pixels, in the byte order of what shows them.
using PixelPalette = std::array<std::uint32_t, 256>;

// Where a pixel's 8-bit red, green and blue go in its 32 bits, and the bits always set (an
// opaque alpha).
struct PixelOrder {
  int redShift = 16, greenShift = 8, blueShift = 0;
  std::uint32_t fixedBits = 0;
};
// 0x00RRGGBB, as SDL's RGB888 has it (the window).
inline constexpr PixelOrder kXrgbOrder{16, 8, 0, 0};
// Red, green, blue and alpha bytes in memory order (little-endian 0xAABBGGRR), as a canvas's
// image data has them (the page).
inline constexpr PixelOrder kRgbaOrder{0, 8, 16, 0xFF000000u};

// The DAC's colours at 8 bits, as pixels of `order`.
PixelPalette PaletteOfDac(const DacPalette& dac, PixelOrder order);

// The window's palette: 0x00RRGGBB.
using XrgbPalette = PixelPalette;
inline XrgbPalette XrgbOfDac(const DacPalette& dac) { return PaletteOfDac(dac, kXrgbOrder); }

}  // namespace tipsnake

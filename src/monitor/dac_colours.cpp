/*
 * Turns the DAC's 6-bit colours into ready-packed 32-bit pixels, so drawing needs one table lookup
 * per pixel; the given order alone decides where each channel lands.
 */
#include "monitor/dac_colours.h"

namespace tipsnake {

PixelPalette PaletteOfDac(const DacPalette& dac, PixelOrder order) {
  PixelPalette palette{};
  for (std::size_t i = 0; i < dac.size(); ++i) {
    palette[i] = static_cast<std::uint32_t>(DacToEightBit(dac[i].red)) << order.redShift |
                 static_cast<std::uint32_t>(DacToEightBit(dac[i].green)) << order.greenShift |
                 static_cast<std::uint32_t>(DacToEightBit(dac[i].blue)) << order.blueShift | order.fixedBits;
  }
  return palette;
}

}  // namespace tipsnake

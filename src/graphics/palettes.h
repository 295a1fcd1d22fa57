#pragma once
#include <array>
#include <cstdint>

#include "dos/machine.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {

// 256 DAC entries of red, green and blue, each 0..63.
using Palette = std::array<Rgb, 256>;

// The program's palette stores. The two saved palettes are filled only from the DAC and are
// what screens fade in to; the shadow palette is the copy that palette rotation works on, filled
// by its owner before it rotates. All three start black and live for the whole run.
struct PaletteStores {
  Palette SavedPaletteA{};
  Palette SavedPaletteB{};
  Palette ShadowPalette{};
};

// Read all 256 DAC entries into the store.
void SavePaletteA(Machine& machine, PaletteStores& stores);
void SavePaletteB(Machine& machine, PaletteStores& stores);
// Writes SavedPaletteB to the DAC at once: no retrace wait, no fade.
void RestorePaletteB(Machine& machine, const PaletteStores& stores);

// Fades the DAC, as it is now, toward the store in 64 passes. Before each pass it waits
// `delayMs` milliseconds, or for the next retrace when the delay is 0.
void FadeInToA(Machine& machine, const PaletteStores& stores, std::uint16_t delayMs);
void FadeInToB(Machine& machine, const PaletteStores& stores, std::uint16_t delayMs);
// Fades the DAC to black in 63 passes, waiting after each pass: `delayMs` milliseconds, or the
// next retrace when the delay is 0.
void FadeToBlack(Machine& machine, std::uint16_t delayMs);

// Writes the game's fixed colours (items 1..34 and the snake ramp 199..219) in table order.
void SetGamePalette(Machine& machine);

// Fills the shadow palette with the DAC's 256 entries, the usual start before rotating.
void CopyDacToShadowPalette(Machine& machine, PaletteStores& stores);
// Moves shadow entries first..last-1 up one place, the old entry `last` to `first`, and writes
// entries first..last to the DAC in increasing order, with no retrace wait. Needs first <= last.
void RotatePalette(Machine& machine, PaletteStores& stores, std::uint8_t first, std::uint8_t last);

}  // namespace tipsnake

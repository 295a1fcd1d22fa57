/*
 * Moves colours between the VGA DAC and three 256-entry stores, and fades or rotates them. Saving
 * fills a store from the DAC, and a later fade-in or restore takes its target from there, so the
 * save has to come before the screen is blacked out. Fades keep no state between passes, while
 * rotation works from the shadow palette and never reads the DAC.
 */
#include "graphics/palettes.h"

#include "dos/services.h"
#include "graphics/game_palette_table.h"

namespace tipsnake {

namespace {

void SaveDacInto(Machine& machine, Palette& store) {
  for (int i = 0; i < 256; ++i) store[i] = GetPaletteEntry(machine, static_cast<std::uint8_t>(i));
}

// Moves one component by a single unit and stops at the target, so components that arrive early
// stay put while others are still moving.
std::uint8_t StepToward(std::uint8_t value, std::uint8_t target) {
  if (value < target) return static_cast<std::uint8_t>(value + 1);
  if (value > target) return static_cast<std::uint8_t>(value - 1);
  return value;
}

std::uint8_t StepDown(std::uint8_t value) { return value > 0 ? static_cast<std::uint8_t>(value - 1) : value; }

void FadeInTo(Machine& machine, const Palette& store, std::uint16_t delayMs) {
  // Components span 0..63, so the widest gap closes in 63 steps; a pass after that changes
  // nothing.
  for (int pass = 0; pass < 64; ++pass) {
    DelayMs(machine, delayMs);
    if (delayMs == 0) WaitRetrace(machine);
    // Each pass reads the DAC back instead of keeping a copy, so it goes on from whatever the
    // DAC holds, also when someone else changed it between passes.
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      const Rgb now = GetPaletteEntry(machine, index);
      const Rgb& target = store[i];
      SetPaletteEntry(machine, index, StepToward(now.red, target.red), StepToward(now.green, target.green),
                      StepToward(now.blue, target.blue));
    }
  }
}

}  // namespace

void SavePaletteA(Machine& machine, PaletteStores& stores) { SaveDacInto(machine, stores.SavedPaletteA); }

void SavePaletteB(Machine& machine, PaletteStores& stores) { SaveDacInto(machine, stores.SavedPaletteB); }

void RestorePaletteB(Machine& machine, const PaletteStores& stores) {
  for (int i = 0; i < 256; ++i) {
    const Rgb& e = stores.SavedPaletteB[i];
    SetPaletteEntry(machine, static_cast<std::uint8_t>(i), e.red, e.green, e.blue);
  }
}

void FadeInToA(Machine& machine, const PaletteStores& stores, std::uint16_t delayMs) {
  FadeInTo(machine, stores.SavedPaletteA, delayMs);
}

void FadeInToB(Machine& machine, const PaletteStores& stores, std::uint16_t delayMs) {
  FadeInTo(machine, stores.SavedPaletteB, delayMs);
}

void FadeToBlack(Machine& machine, std::uint16_t delayMs) {
  // A component at 63 needs exactly 63 steps down; a darker one reaches 0 earlier and StepDown
  // holds it there instead of wrapping to 255.
  for (int pass = 0; pass < 63; ++pass) {
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      const Rgb now = GetPaletteEntry(machine, index);
      SetPaletteEntry(machine, index, StepDown(now.red), StepDown(now.green), StepDown(now.blue));
    }
    if (delayMs == 0) {
      WaitRetrace(machine);
    } else {
      DelayMs(machine, delayMs);
    }
  }
}

void SetGamePalette(Machine& machine) {
  for (const GamePaletteEntry& e : GamePaletteTable) SetPaletteEntry(machine, e.index, e.red, e.green, e.blue);
}

void CopyDacToShadowPalette(Machine& machine, PaletteStores& stores) { SaveDacInto(machine, stores.ShadowPalette); }

void RotatePalette(Machine& machine, PaletteStores& stores, std::uint8_t first, std::uint8_t last) {
  Palette& shadow = stores.ShadowPalette;
  const Rgb top = shadow[last];
  // Runs from the top down so that each entry is copied before it is overwritten; upward, the
  // first colour would spread over the whole range. With first 199 and last 219, entry 219 takes
  // 218, and so on to 200 taking 199, then 199 gets the saved top.
  for (int i = last; i > first; --i) shadow[i] = shadow[i - 1];
  shadow[first] = top;
  for (int i = first; i <= last; ++i) {
    const Rgb& e = shadow[i];
    SetPaletteEntry(machine, static_cast<std::uint8_t>(i), e.red, e.green, e.blue);
  }
}

}  // namespace tipsnake

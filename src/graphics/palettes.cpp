#include "graphics/palettes.h"

#include "graphics/game_palette_table.h"
#include "platform/services.h"

namespace tipsnake {

namespace {

void SaveDacInto(Pc& pc, Palette& store) {
  for (int i = 0; i < 256; ++i) store[i] = GetPaletteEntry(pc, static_cast<std::uint8_t>(i));
}

std::uint8_t StepToward(std::uint8_t value, std::uint8_t target) {
  if (value < target) return static_cast<std::uint8_t>(value + 1);
  if (value > target) return static_cast<std::uint8_t>(value - 1);
  return value;
}

std::uint8_t StepDown(std::uint8_t value) { return value > 0 ? static_cast<std::uint8_t>(value - 1) : value; }

void FadeInTo(Pc& pc, const Palette& store, std::uint16_t delayMs) {
  for (int pass = 0; pass < 64; ++pass) {
    DelayMs(pc, delayMs);
    if (delayMs == 0) WaitRetrace(pc);
    // Each pass reads the DAC back instead of keeping a copy, so it goes on from whatever the
    // DAC holds, also when someone else changed it between passes.
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      const Rgb now = GetPaletteEntry(pc, index);
      const Rgb& target = store[i];
      SetPaletteEntry(pc, index, StepToward(now.red, target.red), StepToward(now.green, target.green),
                      StepToward(now.blue, target.blue));
    }
  }
}

}  // namespace

void SavePaletteA(Pc& pc, PaletteStores& stores) { SaveDacInto(pc, stores.SavedPaletteA); }

void SavePaletteB(Pc& pc, PaletteStores& stores) { SaveDacInto(pc, stores.SavedPaletteB); }

void RestorePaletteB(Pc& pc, const PaletteStores& stores) {
  for (int i = 0; i < 256; ++i) {
    const Rgb& e = stores.SavedPaletteB[i];
    SetPaletteEntry(pc, static_cast<std::uint8_t>(i), e.red, e.green, e.blue);
  }
}

void FadeInToA(Pc& pc, const PaletteStores& stores, std::uint16_t delayMs) {
  FadeInTo(pc, stores.SavedPaletteA, delayMs);
}

void FadeInToB(Pc& pc, const PaletteStores& stores, std::uint16_t delayMs) {
  FadeInTo(pc, stores.SavedPaletteB, delayMs);
}

void FadeToBlack(Pc& pc, std::uint16_t delayMs) {
  for (int pass = 0; pass < 63; ++pass) {
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      const Rgb now = GetPaletteEntry(pc, index);
      SetPaletteEntry(pc, index, StepDown(now.red), StepDown(now.green), StepDown(now.blue));
    }
    if (delayMs == 0) {
      WaitRetrace(pc);
    } else {
      DelayMs(pc, delayMs);
    }
  }
}

void SetGamePalette(Pc& pc) {
  for (const GamePaletteEntry& e : GamePaletteTable) SetPaletteEntry(pc, e.index, e.red, e.green, e.blue);
}

void CopyDacToShadowPalette(Pc& pc, PaletteStores& stores) { SaveDacInto(pc, stores.ShadowPalette); }

void RotatePalette(Pc& pc, PaletteStores& stores, std::uint8_t first, std::uint8_t last) {
  Palette& shadow = stores.ShadowPalette;
  const Rgb top = shadow[last];
  for (int i = last; i > first; --i) shadow[i] = shadow[i - 1];
  shadow[first] = top;
  for (int i = first; i <= last; ++i) {
    const Rgb& e = shadow[i];
    SetPaletteEntry(pc, static_cast<std::uint8_t>(i), e.red, e.green, e.blue);
  }
}

}  // namespace tipsnake

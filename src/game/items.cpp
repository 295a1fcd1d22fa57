#include "game/items.h"

#include <algorithm>

#include "dos/services.h"
#include "game/trail.h"
#include "graphics/large_font.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "sound/sound_bank.h"

namespace tipsnake {

namespace {

constexpr std::uint8_t kFirstDeadlyColour = 199;

struct ItemEffect {
  int promilleTenths;
  std::int32_t growth;
};
// The drinks raise the promille (0.3, 0.2, 0.2, 0.2, 0.5) and lengthen the snake; the burger and
// the hot dog have effects of their own.
constexpr ItemEffect kItemEffects[] = {{3, 50}, {2, 40}, {2, 40}, {2, 40}, {5, 70}};

std::uint16_t RandomAbove30(Program& program, std::uint32_t below) {
  std::uint32_t value = 0;
  do {
    value = RandomBelow(program.machine, below);
  } while (value <= 30);
  return static_cast<std::uint16_t>(value);
}

// The first pixel of a deadly colour in the 25 by 27 block abandons the place.
bool PlaceIsFree(Program& program, std::uint16_t x, std::uint16_t y) {
  for (std::uint16_t row = 0; row <= 26; ++row) {
    for (std::uint16_t column = 0; column <= 24; ++column) {
      if (GetPixel(program.machine, static_cast<std::uint16_t>(x + column), static_cast<std::uint16_t>(y + row)) >=
          kFirstDeadlyColour) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

ItemKind ItemKindOfRandom(std::uint32_t r) {
  if (r <= 100) return ItemKind::kBottle;
  if (r <= 250) return ItemKind::kWine;
  if (r <= 400) return ItemKind::kMug;
  if (r <= 550) return ItemKind::kCocktail;
  if (r <= 600) return ItemKind::kStein;
  if (r <= 670) return ItemKind::kBurger;
  return ItemKind::kHotDog;
}

void PlaceItem(Program& program) {
  GameState& g = program.game;
  std::uint16_t x = 0, y = 0;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kItemPlaceAttempts) {
      // No room this tick; the next tick looks again. ItemX and ItemY keep the last item's
      // place: a refused place holds deadly pixels (the snake, mostly) and is no item's.
      g.ItemPresent = 0;
      g.NoPlaceFound = 1;
      return;
    }
    x = RandomAbove30(program, 275);
    y = RandomAbove30(program, 155);
    if (PlaceIsFree(program, x, y)) break;
  }
  g.NoPlaceFound = 0;
  g.ItemX = x;
  g.ItemY = y;
  const std::uint32_t n = program.settings.Difficulty == GameSettings::kHard && g.Promille > 1.0 ? 720 : 670;
  const ItemKind kind = ItemKindOfRandom(RandomBelow(program.machine, n));
  DrawItemSprite(program.machine, program.graphics.sprites, program.graphics.pictures, kind, g.ItemX, g.ItemY, 1);
  g.ItemKind = kind;
}

void EatItem(Program& program) {
  GameState& g = program.game;
  if (g.NoPlaceFound) return;  // the last item's place is no item's any more
  PlayItemSound(program.machine, program.soundBlaster, program.soundBank, program.settings.EffectsAudible(), g.ItemKind);
  g.ItemPresent = 0;
  DrawItemSprite(program.machine, program.graphics.sprites, program.graphics.pictures, g.ItemKind, g.ItemX, g.ItemY, 2);
  if (IsDrink(g.ItemKind)) {
    const ItemEffect& effect = kItemEffects[DrinkIndex(g.ItemKind)];
    if (g.NoGrowthCount == 0) {
      // The trail buffers hold so many positions; beyond that the snake stops getting longer.
      g.TrailLength = std::min(g.TrailLength + effect.growth, kTrailCapacity);
    } else {
      --g.NoGrowthCount;
    }
    ChangePromilleByTenths(g, effect.promilleTenths);
  } else if (g.ItemKind == ItemKind::kBurger) {
    ++g.NoGrowthCount;
  } else if (g.ItemKind == ItemKind::kHotDog) {
    g.SteadyTicks = 600;  // set, not added: a second one starts the 600 ticks again
  }
  ShowPromille(program);
}

void ShowPromille(Program& program) {
  LargeTextPen& pen = program.graphics.largePen;
  const std::string text = FormatFixed(program.game.Promille, 6, 1);
  // Four underscore blocks in the panel's colour blank the old digits.
  SetLargeTextPos(pen, 143, 188);
  SetLargeTextColor(pen, 33);
  DrawLargeText(program.machine, pen, "____");
  SetLargeTextColor(pen, 8);
  SetLargeTextPos(pen, 128, 188);
  DrawLargeText(program.machine, pen, text);
}

}  // namespace tipsnake

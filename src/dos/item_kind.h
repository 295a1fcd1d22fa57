#pragma once
#include <cstdint>

namespace tipsnake {

// What an item on the field is. It picks the item's sprite and its sound, and what eating it
// does: the five drinks raise the promille and lengthen the snake, the burger holds the next
// growth back, the hot dog steadies the steering for a while. The values are the game's own
// (1..7); a game starts with kNone until the first item is placed.
enum class ItemKind : std::uint8_t {
  kNone = 0,
  kBottle = 1,
  kWine = 2,
  kMug = 3,
  kCocktail = 4,
  kStein = 5,
  kBurger = 6,
  kHotDog = 7,
};

constexpr bool IsDrink(ItemKind kind) { return kind >= ItemKind::kBottle && kind <= ItemKind::kStein; }
// The drinks in order, from 0 for the bottle.
constexpr int DrinkIndex(ItemKind kind) { return static_cast<int>(kind) - static_cast<int>(ItemKind::kBottle); }

}  // namespace tipsnake

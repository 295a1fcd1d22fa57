#pragma once
#include <cstdint>

#include "program/program.h"

namespace tipsnake {

// How many places PlaceItem tries before it gives up for this tick. A field with room left
// practically always has a place within this many; a field without one stays empty
// (ItemPresent back to 0) and the next tick tries again, so the game never hangs.
inline constexpr int kItemPlaceAttempts = 1000;

// Puts a new item at a random free place: no pixel of colour 199 or above in the 25 by 27
// block at its top-left corner. The caller has set ItemPresent to 1.
void PlaceItem(Program& program);
// The current item is eaten: its sound, the sprite wiped off, its effect, the readout redrawn.
void EatItem(Program& program);
// Redraws the promille readout at the bottom of the playfield.
void ShowPromille(Program& program);

// The item kind for a random number r drawn below 670 or 720.
ItemKind ItemKindOfRandom(std::uint32_t r);

}  // namespace tipsnake

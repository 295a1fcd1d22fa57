#pragma once
#include "program/program.h"

namespace tipsnake {

// Enter during a game: the game's screen and palette are put aside, picture 5 fades in until a
// key, then the game comes back exactly as it was. Picture 5's palette stays in SavedPaletteB.
void BossKeyScreen(Program& program);

inline constexpr std::uint16_t kBossPicture = 5;

}  // namespace tipsnake

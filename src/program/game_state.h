#pragma once
#include <cmath>
#include <cstdint>

#include "dos/item_kind.h"

namespace tipsnake {

// The variables of one game. They live for the whole run: the game loop, the items and the
// drift share them, and the result screen reads the final promille.
struct GameState {
  std::int16_t HeadX = 100, HeadY = 100;
  // Key codes of the directions: 72 up, 80 down, 75 left, 77 right; 0 before the first game.
  // Both carry over from one game to the next.
  std::uint8_t Direction = 0;
  std::uint8_t PreviousDirection = 0;
  // The trail's target length; the visible trail is one pixel shorter.
  std::int32_t TrailLength = 30;
  // Positions held in TrailX/TrailY, oldest first.
  std::int16_t TrailCount = 0;
  // Where the oldest position sits in the two trail buffers (they are used as a ring).
  std::int32_t TrailStart = 0;
  // Palette index of the next head pixel, 199..219.
  std::uint8_t TrailColor = 199;
  std::uint8_t Dead = 0;
  std::uint8_t ItemPresent = 0;
  // 1 while the last search found no free place: the field holds no item, so an item colour
  // under the head (the readout's digits, say) has nothing to be eaten.
  std::uint8_t NoPlaceFound = 0;
  tipsnake::ItemKind ItemKind = tipsnake::ItemKind::kNone;
  std::uint16_t ItemX = 0, ItemY = 0;
  // Growth-giving items still to come that will not lengthen the snake.
  std::int16_t NoGrowthCount = 0;
  // A real number, as the high-score file holds it; the game's own changes keep it a whole
  // number of tenths (ChangePromilleByTenths).
  double Promille = 0.0;
  // Grey level of palette entry 100, the colour of the two hint lines.
  std::uint8_t HintFade = 63;
  // Ticks since the last decay; wraps from 65535 to 0.
  std::uint16_t DecayTicks = 0;
  // Ticks left during which the drift is suspended.
  std::int16_t SteadyTicks = 0;
  double DriftPhase = 0.0, DriftRate = 0.0;
  // Flips every tick; the drift works only on ticks where it is 1.
  std::uint8_t DriftTick = 0;
};

// Items add and the decay takes whole tenths of a promille. The sum is taken in tenths and the
// promille becomes the double nearest that many tenths (the value "0.30" in the high-score file
// reads as), so no binary rounding residue builds up: 0.4 less four decays is exactly 0.0, not
// 2.8e-17 that decays once more to -0.1, and 0.2 + 0.3 + 0.3 - 0.1 + 0.2 - 0.1 + 0.2 is exactly
// 1.0, which does not drift.
inline void ChangePromilleByTenths(GameState& g, int tenths) {
  g.Promille = static_cast<double>(std::llround(g.Promille * 10.0) + tenths) / 10.0;
}

// The values a game starts with. Direction, PreviousDirection and the item's kind and place keep
// what the previous game left.
inline void SetUpGameState(GameState& state) {
  GameState fresh;
  fresh.Direction = state.Direction;
  fresh.PreviousDirection = state.PreviousDirection;
  fresh.ItemKind = state.ItemKind;
  fresh.ItemX = state.ItemX;
  fresh.ItemY = state.ItemY;
  state = fresh;
}

}  // namespace tipsnake

#pragma once
#include <cstdint>

#include "dos/keys.h"
#include "program/program.h"

namespace tipsnake {

// One game, from the playfield fading in to the faded-out end. Expects BackgroundCopy allocated
// (the menu's) and releases it at the end, with WorkPicture.
void RunGame(Program& program);

// The three stages of RunGame, for tests and measurements that drive ticks one at a time.
// Set-up shows the playfield, the hint lines and the readout, then waits for the starting key.
void SetUpGame(Program& program);
// One tick: keys, steering, the move and the drift, collision, the head and the tail, the ramp,
// the timers, the retrace, the decay and the next item. True when the game is over.
bool RunGameTick(Program& program);
// The delays, the game-over effect, the fade, the buffers released and the screen cleared.
void EndGame(Program& program);

// Letters a..z become A..Z; every other code is unchanged.
constexpr std::uint8_t UpperCaseKey(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
}

inline constexpr std::uint16_t kPlayfieldPicture = 2;

}  // namespace tipsnake

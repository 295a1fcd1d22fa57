// The snake on a rectangular course, for the measuring programs that run a real game: the data a
// game needs, loaded as start-up loads it, and the arrow that turns the head onto the next side.
#pragma once
#include <cstdint>

#include "dos/services.h"
#include "game/game_loop.h"
#include "program/game_state.h"
#include "graphics/picture_archive.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "program/program.h"
#include "shell/start_up.h"

namespace tipsnake::bench {

// The sides of the course. A game's head starts at (100, 100) heading up, so the default course
// (150 by 100) is run clockwise from the middle of its left side. It keeps clear of the rail
// (the floor is 20..299 by 30..181) and of the four studs at x 52 and 268.
struct Course {
  int left = 100, top = 50, right = 250, bottom = 150;
};

// What start-up and the menu leave for a game: the trail buffers, the sprites, mode 0x13 and
// the menu's BackgroundCopy, with the data files of the program's folder. Easy, so nothing
// drifts, and no sound card.
inline void PrepareGame(Program& program) {
  Machine& machine = program.machine;
  AllocTrail(program);
  SeedRandom(machine);
  LoadSprites(machine, program.graphics.sprites);
  SetVideoMode(machine, 0x13);
  AllocBackgroundCopy(machine, program.graphics.pictures);
  program.settings.Difficulty = GameSettings::kEasy;
  program.settings.SoundPortChoice = 0;
}

// Eating stays allowed but never lengthens the snake, so its 29 pixels cannot reach the course's
// other sides.
inline void KeepTrailShort(GameState& g) { g.NoGrowthCount = 30000; }

// The arrow (its scan code) that turns onto the next side once the head is within `lead`
// pixels of the corner ahead; 0 while it is not.
inline std::uint8_t TurnDue(const GameState& g, const Course& c, int lead = 0) {
  switch (g.Direction) {
    case kKeyUp: return g.HeadY <= c.top + lead ? kKeyRight : 0;
    case kKeyRight: return g.HeadX >= c.right - lead ? kKeyDown : 0;
    case kKeyDown: return g.HeadY >= c.bottom - lead ? kKeyLeft : 0;
    case kKeyLeft: return g.HeadX <= c.left + lead ? kKeyUp : 0;
    default: return 0;
  }
}

// How far the head has run past the corner ahead (negative before it).
inline int PastCorner(const GameState& g, const Course& c) {
  switch (g.Direction) {
    case kKeyUp: return c.top - g.HeadY;
    case kKeyRight: return g.HeadX - c.right;
    case kKeyDown: return g.HeadY - c.bottom;
    case kKeyLeft: return c.left - g.HeadX;
    default: return 0;
  }
}

}  // namespace tipsnake::bench

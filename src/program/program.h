#pragma once
#include <cstdint>

#include "dos/heap.h"
#include "dos/machine.h"
#include "program/game_settings.h"
#include "program/game_state.h"
#include "graphics/graphics_state.h"
#include "scores/high_scores.h"
#include "sound/sound_bank.h"
#include "sound/sound_blaster.h"

namespace tipsnake {

// Everything that lives for the whole run, in one place, so each run (and each test) starts
// from a fresh one.
struct Program {
  explicit Program(Machine& runsOn) : machine(runsOn) {}
  Machine& machine;
  GameSettings settings;
  // The current (or last) game.
  GameState game;
  // The snake's trail positions, 30000 signed 16-bit values each, for the whole run.
  HeapBlock TrailX, TrailY;
  // The last key code read by a screen; the next screen still sees it.
  std::uint8_t LastKey = 0;
  // Palette stores, picture buffers, sprites and font pens.
  Graphics graphics;
  // The sound card's driver and the six effects, loaded at start-up and kept until the exit.
  SoundBlasterDriver soundBlaster;
  SoundBank soundBank;
  // The high-score table as last read from its file, and the row the last result screen filled
  // (0 for none).
  HighScoreTable highScores;
  int LastRank = 0;
};

}  // namespace tipsnake

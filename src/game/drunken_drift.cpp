#include "game/drunken_drift.h"

#include <cmath>

#include "game/game_loop.h"

namespace tipsnake {

namespace {

double DriftRateFor(double promille) {
  if (promille >= 5.0) return 1.2;
  if (promille >= 3.0) return 1.3;
  return 1.4;
}

}  // namespace

// std::round rounds halves away from zero, as the game's reals do.
int DriftOffset(double phase) { return static_cast<int>(std::round(std::sin(std::round(phase) + 2.0))); }

void ApplyDrift(Program& program) {
  GameState& g = program.game;
  if (!(g.Promille > 1.0 && g.DriftTick == 1 && program.settings.Difficulty == GameSettings::kHard &&
        g.Direction == g.PreviousDirection && g.SteadyTicks == 0)) {
    return;
  }
  const int offset = DriftOffset(g.DriftPhase);
  // The same sign for both senses of travel: up and down push right, left and right push down.
  if (g.Direction == kKeyUp || g.Direction == kKeyDown) {
    g.HeadX = static_cast<std::int16_t>(g.HeadX + offset);
  } else if (g.Direction == kKeyLeft || g.Direction == kKeyRight) {
    g.HeadY = static_cast<std::int16_t>(g.HeadY + offset);
  }
  g.DriftRate = DriftRateFor(g.Promille);
  g.DriftPhase += g.DriftRate;
  if (g.DriftPhase > 300.0) g.DriftPhase = 0.0;
}

}  // namespace tipsnake

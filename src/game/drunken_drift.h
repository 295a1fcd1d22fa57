#pragma once
#include "program/program.h"

namespace tipsnake {

// In Hard mode above one promille, every other tick in which the snake did not turn and no
// steadying item is in effect, pushes the head one pixel across its direction of travel (or
// not), following a phase that runs faster at lower promille.
void ApplyDrift(Program& program);

// The push of a drift step at this phase: sin(phase rounded) + 2 radians, rounded; -1, 0 or 1.
int DriftOffset(double phase);

}  // namespace tipsnake

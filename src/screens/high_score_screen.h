#pragma once
#include "program/program.h"

namespace tipsnake {

// The ten rows of the high-score file over picture 3, the row the last result screen filled in
// a colour of its own, until a key. Returns faded to black and cleared.
void ShowHighScoreScreen(Program& program);

}  // namespace tipsnake

#pragma once
#include "program/program.h"

namespace tipsnake {

// After a game: the promille reached, the flash of a place in the table, in Hard mode the name
// entry under four circling item sprites, then the new row written to the high-score file.
// Returns with the picture still shown; the caller fades it out.
void ShowResultScreen(Program& program);

}  // namespace tipsnake

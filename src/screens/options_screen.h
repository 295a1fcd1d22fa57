#pragma once
#include "program/program.h"

namespace tipsnake {

// Difficulty and sound, toggled with Enter, left with Escape or "Main menu". Returns with the
// options text still on the screen.
void RunOptionsScreen(Program& program);

}  // namespace tipsnake

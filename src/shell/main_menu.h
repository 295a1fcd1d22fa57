#pragma once
#include "program/program.h"

namespace tipsnake {

// The hub: four entries over picture 4 with its colours 166..254 rotating. Never returns; the
// exit screen ends the program.
[[noreturn]] void RunMainMenu(Program& program);

}  // namespace tipsnake

#pragma once
#include <string>
#include <vector>

#include "dos/machine.h"

namespace tipsnake {

// Runs the program with its command-line arguments (without the program name) and returns its
// exit code. Every way out of the program comes back here.
int RunTipsnake(Machine& machine, const std::vector<std::string>& arguments);

}  // namespace tipsnake

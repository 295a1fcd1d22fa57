#pragma once
#include <string>
#include <vector>

#include "program/program.h"

namespace tipsnake {

// The start-up sequence: the command line, the banner, the data-file checks, the sound-card
// question, the buffers and files of the run, then graphics mode. Ends the program itself.
[[noreturn]] void StartTipsnake(Program& program, const std::vector<std::string>& arguments);

void AllocTrail(Program& program);
void FreeTrail(Program& program);

inline constexpr std::uint32_t kTrailBufferBytes = 60000;

}  // namespace tipsnake

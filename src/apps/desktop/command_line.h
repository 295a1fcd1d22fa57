#pragma once
#include <optional>
#include <string>
#include <vector>

#include "monitor/scale_modes.h"

namespace tipsnake {

// The desktop program's command line: our options in the GNU form (each starts with "--", and
// may stand anywhere), and the game's own arguments (/H), which are passed on as they are.
struct CommandLine {
  enum class Console { kAutomatic, kTerminal, kWindow };

  std::vector<std::string> gameArguments;
  bool help = false, version = false, fullscreen = false, verbose = false;
  bool noKeep = false;  // the run is not kept in the kept-runs folder
  Console console = Console::kAutomatic;
  std::optional<std::string> record, replay;
  struct Size {
    int width = 0, height = 0;
  };
  std::optional<Size> window;
  std::optional<ScaleMode> scale;
  // Typed as the answer to the sound card's question.
  std::optional<std::string> soundCard;
  // Not empty when the command line cannot be used: what is wrong, in one line.
  std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The help's text; its first line says how the program is called.
std::string CommandLineHelp();

}  // namespace tipsnake

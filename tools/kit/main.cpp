// tipsnake-kit: builds the game's data files from the sources of tools/kit, takes data files
// apart into PNG, WAV and text files, and puts them together again; draws the desktop icons.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "icons.h"
#include "kit_commands.h"

namespace {

// Returns 2 so that scripts can tell a wrong call from a command that failed, which exits with 1.
int Usage() {
  std::cerr << "usage: tipsnake-kit build DIR       write the five data files into DIR\n"
               "       tipsnake-kit unpack DIR OUT  take the data files in DIR apart into OUT\n"
               "       tipsnake-kit pack OUT DIR    put the files in OUT together into DIR\n"
               "       tipsnake-kit icons DIR       write the desktop icons into DIR/NxN/apps/\n"
               "       tipsnake-kit window-icon FILE  write the window's icon as a C++ source FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    std::vector<std::string> notes;
    // The sizes count the command word too: "build DIR" makes 2. A known command with too few or
    // too many arguments falls through to the usage text.
    if (args.size() == 2 && args[0] == "build") {
      tipsnake::kit::BuildCommand(args[1]);
    } else if (args.size() == 3 && args[0] == "unpack") {
      tipsnake::kit::UnpackCommand(args[1], args[2], notes);
    } else if (args.size() == 3 && args[0] == "pack") {
      tipsnake::kit::PackCommand(args[1], args[2], notes);
    } else if (args.size() == 2 && args[0] == "icons") {
      tipsnake::kit::IconsCommand(args[1]);
    } else if (args.size() == 2 && args[0] == "window-icon") {
      tipsnake::kit::WindowIconSourceCommand(args[1]);
    } else {
      return Usage();
    }
    // Notes are printed once the command has finished and leave the exit code at 0. A command that
    // throws skips this loop, so its notes are lost and only the error is shown.
    for (const std::string& note : notes) std::cerr << "tipsnake-kit: " << note << "\n";
  } catch (const std::exception& e) {
    std::cerr << "tipsnake-kit: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

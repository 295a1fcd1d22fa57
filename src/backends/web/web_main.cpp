// tipsnake in the browser: the program on the page's machine (web_host.h). The page has put the
// data files into the game's folder, /game, and the high-score file kept in the browser's
// storage beside them before this starts. Arguments come from the page's address (?args=/H).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "backends/web/web_host.h"
#include "dos/machine.h"
#include "shell/run_tipsnake.h"

namespace {

constexpr int kExitInternalError = 70;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tipsnake::WebHost host;
  tipsnake::Machine machine(host, "/game");
  int exitCode = kExitInternalError;
  try {
    exitCode = tipsnake::RunTipsnake(machine, arguments);
  } catch (const std::exception& e) {
    std::cerr << "tipsnake: " << e.what() << std::endl;
  }
  host.Finish(exitCode);
  return exitCode;
}

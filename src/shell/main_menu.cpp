#include "shell/main_menu.h"

#include "shell/exit_screen.h"

namespace tipsnake {

void RunMainMenu(Program& program) { ShowExitScreen(program); }

}  // namespace tipsnake

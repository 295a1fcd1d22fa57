#include "screens/options_screen.h"

namespace tipsnake {

void RunOptionsScreen(Program& program) { (void)program; }

}  // namespace tipsnake

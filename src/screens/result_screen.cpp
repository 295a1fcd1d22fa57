#include "screens/result_screen.h"

namespace tipsnake {

void ShowResultScreen(Program& program) { (void)program; }

}  // namespace tipsnake

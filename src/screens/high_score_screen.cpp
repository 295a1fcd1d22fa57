#include "screens/high_score_screen.h"

namespace tipsnake {

void ShowHighScoreScreen(Program& program) { (void)program; }

}  // namespace tipsnake

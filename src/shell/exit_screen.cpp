#include "shell/exit_screen.h"

#include "platform/services.h"

namespace tipsnake {

void ShowExitScreen(Program& program) {
  (void)program;
  EndProgram(0);
}

void ZoomSprite(Program& program, double left, double top, double w, double h, const HeapBlock& target) {
  (void)program, (void)left, (void)top, (void)w, (void)h, (void)target;
}

void ClearZoomArea(Program& program, std::uint8_t value, const HeapBlock& target) {
  (void)program, (void)value, (void)target;
}

}  // namespace tipsnake

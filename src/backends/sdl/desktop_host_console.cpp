// The desktop machine's text console in its window: the window opened at the program's first
// look at the keys or the clock, the typed line read in it, and the last text screen held at the
// end.
#include <algorithm>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "monitor/typed_line_on_screen.h"

namespace tipsnake {

void DesktopHost::OpenConsoleWindow() {
  if (!ConsoleInWindow() || window_ || !machine_) return;
  frame_.ShowText(machine_->vga().Mode() != 0x13);
  OpenWindow();
}

std::optional<std::string> DesktopHost::ReadLineInWindow() {
  OpenConsoleWindow();
  return ReadLineOnScreen(*machine_, frame_, [this] { PumpWindowEvents(); }, [this] {
    ShowFrameIfChanged();
    Ticks wake = std::min(Now() + kLongestKeyWait, ShownFrame::NextBlinkAt(Now()));
    if (auto repeat = typematic_.NextRepeatAt()) wake = std::min(wake, *repeat);
    WaitForWindowEvent(wake);
  });
}

void DesktopHost::HoldTextScreen() {
  if (!ConsoleInWindow() || windowClosed_ || !machine_) return;
  if (windowConsole_.Written() == writesAnswered_) return;  // nothing is left to read
  try {
    if (!window_) OpenConsoleWindow();
    frame_.StopTyping();
    if (!frame_.TextShown()) {  // a report written after graphics: DOS shows it on the text screen
      frame_.ShowText(true);
      frame_.ForgetAll();
    }
    machine_->keyboard().Clear();  // keys pressed before the farewell was shown do not end it
    ShowFrame();
    while (machine_->keyboard().Empty()) WaitForKeystroke();
  } catch (const ProgramEnd&) {
    // The window was closed, or none could be opened (said already): the program ends as it was.
  }
}

}  // namespace tipsnake

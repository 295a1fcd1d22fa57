// The desktop machine's text console in its window: the window opened at the program's first
// look at the keys or the clock, the text screen drawn for the current frame, the typed line, and
// the last text screen held at the end.
#include <SDL2/SDL.h>

#include <algorithm>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "dos/typed_line.h"

namespace tipsnake {


void DesktopHost::OpenConsoleWindow() {
  if (!ConsoleInWindow() || window_ || !machine_) return;
  textShown_ = machine_->vga().Mode() != 0x13;
  OpenWindow();
}

bool DesktopHost::DrawTextScreen() {
  const TextConsole& console = typing_ ? *typing_ : machine_->console();
  const TextCursor cursor{console.CursorColumn(), console.CursorRow(), true};
  return textScreen_.Update(console, cursor, Now() / kTicksPerFrame) > 0;
}

Ticks DesktopHost::NextBlinkAt() {
  return TextScreenPicture::NextBlinkChange(Now() / kTicksPerFrame) * kTicksPerFrame;
}

std::optional<std::string> DesktopHost::ReadLineInWindow() {
  OpenConsoleWindow();
  std::string line;
  for (;;) {
    PumpWindowEvents();
    KeyboardBuffer& keyboard = machine_->keyboard();
    while (!keyboard.Empty()) {
      if (TypeIntoLine(line, keyboard.Pop())) {
        typing_.reset();
        return line;
      }
    }
    // What is typed shows at the cursor as DOS echoes it; the console itself gets the line when
    // it is ended.
    typing_ = machine_->console();
    typing_->SetSink(nullptr);
    typing_->Write(line);
    ShowFrameIfChanged();
    Ticks wake = std::min(Now() + kLongestKeyWait, NextBlinkAt());
    if (auto repeat = typematic_.NextRepeatAt()) wake = std::min(wake, *repeat);
    WaitForWindowEvent(wake);
  }
}

void DesktopHost::HoldTextScreen() {
  if (!ConsoleInWindow() || windowClosed_ || !machine_) return;
  if (windowConsole_.writes == writesAnswered_) return;  // nothing is left to read
  try {
    if (!window_) OpenConsoleWindow();
    typing_.reset();
    if (!textShown_) {  // a report written after graphics: DOS shows it on the text screen
      textShown_ = true;
      shownValid_ = false;
      textScreen_.Forget();
    }
    machine_->keyboard().Clear();  // keys pressed before the farewell was shown do not end it
    ShowFrame();
    while (machine_->keyboard().Empty()) WaitForKeystroke();
  } catch (const ProgramEnd&) {
    // The window was closed, or none could be opened (said already): the program ends as it was.
  }
}

}  // namespace tipsnake

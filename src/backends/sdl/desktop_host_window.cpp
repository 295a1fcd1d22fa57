// The desktop machine's window: opened for the video mode shown (or for the console), and the
// frames presented in it.
#include <SDL2/SDL.h>

#include <iostream>

#include "backends/sdl/desktop_host.h"
#include "backends/sdl/input/sdl_gamepads.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"

namespace tipsnake {

void DesktopHost::VideoModeSet(std::uint8_t mode) {
  FlushConsole();
  if (ConsoleInWindow()) {
    // One window for both modes: it stays where it is and shows the new mode at once.
    frame_.ShowText(mode != 0x13);
    if (!frame_.TextShown()) writesAnswered_ = windowConsole_.Written();
    OpenConsoleWindow();
    frame_.Forget();
    ShowFrame();
    return;
  }
  if (mode != 0x13) {
    KeepWindowSettings(true);
    gamepads_.reset();
    window_.reset();
    typematic_ = Typematic{};
    frame_.Forget();
    return;
  }
  if (!window_) OpenWindow();
}

void DesktopHost::OpenWindow() {
  std::string error;
  window_ = SdlWindow::Open(&error, options_.presentPath, options_.window);
  if (!window_) {
    Shutdown();
    std::cerr << "tipsnake: no display for the game window (" << error << ")" << std::endl;
    throw ProgramEnd{kExitNoDisplay};
  }
  SDL_StartTextInput();
  NoteWindowOpened();
  OpenGamepads();
  titleNoteUntil_.reset();
  frame_.ForgetAll();
  ShowFrame();
}

void DesktopHost::RetraceBegan() {
  if (!window_) return;
  ReadWindowEventsIfDue();
  ShowFrameIfChanged();
}

bool DesktopHost::PresentedThisFrame() { return framesPresented_ > 0 && lastPresentFrame_ == Now() / kTicksPerFrame; }

void DesktopHost::ShowFrame() {
  lastPresentFrame_ = Now() / kTicksPerFrame;
  const ShownFrame::Picture picture = frame_.Take(*machine_, Now());
  window_->Present(picture.pixels, picture.size, machine_->vga().Dac());
  ++framesPresented_;
  if (observers_.framePresented) observers_.framePresented(std::chrono::steady_clock::now());
  TakeScreenshotIfAsked();
}

void DesktopHost::ShowFrameIfChanged() {
  if (window_ && FrameChanged()) ShowFrame();
}

}  // namespace tipsnake

// The desktop machine's window settings: a new window starts as the settings and the command
// line say (and as the player has changed it since, when the window opens again); Alt+Enter,
// F11, a move and a resize change the window and are kept in the settings file.
#include <SDL2/SDL.h>

#include "backends/sdl/desktop_host.h"

namespace tipsnake {

void DesktopHost::NoteWindowOpened() {
  const SdlWindow::Placement placement = window_->CurrentPlacement();
  std::optional<DesktopSettings::Position> place;
  if (placement.place) place = DesktopSettings::Position{placement.place->x, placement.place->y};
  settingsKeeper_.Opened(placement.width, placement.height, place);
}

void DesktopHost::SwitchFullScreen() {
  window_->ToggleFullScreen();
  options_.window.fullScreen = window_->FullScreen();
  settingsKeeper_.FullScreenChosen(options_.window.fullScreen, Now());
}

void DesktopHost::SwitchScaleMode() {
  options_.window.scale = NextScaleMode(window_->Scale());
  window_->SetScaleMode(options_.window.scale);
  settingsKeeper_.ScaleChosen(options_.window.scale, Now());
  ShowFrame();  // no window event follows: the picture is laid out anew now
}

void DesktopHost::NoteWindowMovedOrResized(std::uint8_t windowEvent, int first, int second) {
  // Full screen's size and place are the screen's, not the window's.
  if (window_->FullScreen()) return;
  if (windowEvent == SDL_WINDOWEVENT_MOVED) {
    settingsKeeper_.Moved(Now());  // where its frame is now is looked at when the changes are written
  } else {
    options_.window.width = first;
    options_.window.height = second;
    settingsKeeper_.Resized(first, second, Now());
  }
}

void DesktopHost::KeepWindowSettings(bool atOnce) {
  if (!settingsKeeper_.Pending() || (!atOnce && !settingsKeeper_.Due(Now()))) return;
  std::optional<DesktopSettings::Position> place;
  if (window_ && !window_->FullScreen()) {
    if (const auto frame = window_->CurrentPlacement().place) {
      place = DesktopSettings::Position{frame->x, frame->y};
      options_.window.position = *frame;  // a window opened again goes there
    }
  }
  settingsKeeper_.Write(place);
}

}  // namespace tipsnake

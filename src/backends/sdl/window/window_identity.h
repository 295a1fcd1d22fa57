#pragma once

struct SDL_Window;

namespace tipsnake {

// How the desktop knows the game's window: its class, the desktop entry's StartupWMClass, so a
// dock or a task switcher groups the window with the launcher it was started from; and the
// snake icon of the desktop entry, carried by the window itself (the window manager needs no
// installed icon theme to show it).

// The window class; the desktop entry names the same.
const char* WindowClass();
// Names the class for the windows SDL opens from now on (before its video starts). A class the
// user has named for SDL in its environment is kept.
void NameWindowClass();
// Gives the window the snake icon.
void GiveWindowItsIcon(SDL_Window* window);

}  // namespace tipsnake

#pragma once

struct SDL_Window;
struct SDL_Rect;

namespace tipsnake {

// What only the X display can tell about the game's window, and what the game must do itself
// when no window manager runs (a bare X server, a kiosk): there a request for full screen is a
// message that nobody answers, and the window keeps its size while SDL believes it has the
// screen's. On other video drivers these say the window is managed and do nothing.

// True unless the window is on an X display where no window manager runs (no client redirects
// the root window's children, which every window manager does).
bool WindowIsManaged(SDL_Window* window);
// True when a window manager runs that tells each window the size of the frame it puts round it
// (it lists _NET_FRAME_EXTENTS among what it supports).
bool WindowManagerTellsFrames(SDL_Window* window);
// Moves and sizes the window on the X display, raised above the others.
void PlaceX11Window(SDL_Window* window, const SDL_Rect& place);

}  // namespace tipsnake

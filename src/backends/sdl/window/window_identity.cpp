#include "backends/sdl/window/window_identity.h"

#include <SDL2/SDL.h>

#include "backends/sdl/window/window_icon.h"

namespace tipsnake {

const char* WindowClass() { return TIPSNAKE_WINDOW_CLASS; }

void NameWindowClass() {
  // SDL 2.26 reads the class from its environment only, on X11 as WM_CLASS, on Wayland as the
  // application's id.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", WindowClass(), 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", WindowClass(), 0);
}

void GiveWindowItsIcon(SDL_Window* window) {
  const WindowIconPixels icon = WindowIcon();
  // SDL only reads the pixels (it copies them into the window's property).
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba), icon.width,
                                                            icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;  // a window without its icon is still the game's window
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace tipsnake

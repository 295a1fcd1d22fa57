/*
 * Asks the X server, over the display connection SDL holds, whether a window manager runs and what
 * it announces on the root window, and can place the window without going through SDL. Each
 * function starts with X11Of; a window that is not on X11 counts as managed, with no frames told
 * and nothing placed.
 */
#include "backends/sdl/window/x11_placement.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace tipsnake {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool X11Of(SDL_Window* window, SDL_SysWMinfo& info) {
  // SDL checks this version before it fills in the rest, so it must be set first.
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}
#endif

}  // namespace

bool WindowIsManaged(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!X11Of(window, info)) return true;
  Display* display = info.info.x11.display;
  XWindowAttributes root{};
  if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root)) return true;
  // The mask joins what all clients selected on the root; X grants this redirect to one client at
  // a time, the window manager.
  return (root.all_event_masks & SubstructureRedirectMask) != 0;
#else
  (void)window;
  return true;
#endif
}

bool WindowManagerTellsFrames(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!X11Of(window, info) || !WindowIsManaged(window)) return false;
  Display* display = info.info.x11.display;
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 atoms are looked at.
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &left, &data) != Success || !data) {
    return false;
  }
  bool tells = false;
  if (type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);  // Xlib gives 32-bit items as longs
    for (unsigned long i = 0; i < count && !tells; ++i) tells = atoms[i] == frameExtents;
  }
  XFree(data);
  return tells;
#else
  (void)window;
  return false;
#endif
}

void PlaceX11Window(SDL_Window* window, const SDL_Rect& place) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!X11Of(window, info)) return;
  Display* display = info.info.x11.display;
  XMoveResizeWindow(display, info.info.x11.window, place.x, place.y, static_cast<unsigned>(place.w),
                    static_cast<unsigned>(place.h));
  XRaiseWindow(display, info.info.x11.window);
  // Xlib queues requests; the flush sends them now.
  XFlush(display);
#else
  (void)window;
  (void)place;
#endif
}

}  // namespace tipsnake

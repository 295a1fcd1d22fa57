// close-window WINDOW-ID: asks an X window to close, as a window manager's close button does
// (a WM_DELETE_WINDOW message), for the tests that drive the game in its window.
// Exit codes: 0 asked, 1 no display or the message not sent, 2 usage, 3 the window is gone (the
// program that had it ended first: the test then looks at how it ended).
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "x_windows.h"

namespace {

bool windowGone = false;
int NoteError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow) windowGone = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close-window WINDOW-ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close-window: no display\n");
    return 1;
  }
  XSetErrorHandler(NoteError);
  const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const bool sent = tipsnake::test::AskWindowToClose(display, window);
  XCloseDisplay(display);
  if (windowGone) {
    std::fprintf(stderr, "close-window: the window is gone\n");
    return 3;
  }
  return sent ? 0 : 1;
}

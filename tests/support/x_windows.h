// The game's window as the tests that drive it under an X server find it and close it.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

namespace tipsnake::test {

// The window named "Tipsnake 2.2" that process `pid` owns (its _NET_WM_PID) and has mapped, or
// 0 while it has none. Windows that go away during the search are passed over; the caller's X
// error handler sees their BadWindow errors.
Window MappedGameWindowOf(Display* display, pid_t pid);

// Asks `window` to close, as a window manager's close button does: a WM_DELETE_WINDOW message.
// False when it was not sent; a window that is gone shows as the caller's BadWindow error.
bool AskWindowToClose(Display* display, Window window);

}  // namespace tipsnake::test

/*
 * Finds a process's game window by walking the X window tree depth first from the root, and sends
 * a window the close request. A candidate must pass three checks: process id, exact title and
 * being viewable. Each helper frees what Xlib allocated for it before returning.
 */
#include "x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace tipsnake::test {
namespace {

bool OwnedBy(Display* display, Window window, Atom pidAtom, pid_t pid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // Success is also returned when the property is absent or of another type, so type, format and
  // count are checked before the value is used.
  const bool read = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                       &left, &data) == Success;
  // A 32-bit property comes back as an array of long, whatever the size of long.
  const bool owned = read && data && type == XA_CARDINAL && format == 32 && count == 1 &&
                     static_cast<pid_t>(*reinterpret_cast<const long*>(data)) == pid;
  if (data) XFree(data);
  return owned;
}

bool NamedLikeTheGame(Display* display, Window window) {
  XTextProperty name{};
  if (!XGetWMName(display, window, &name) || !name.value) return false;
  constexpr char kTitle[] = "Tipsnake 2.2";
  // The length excludes the terminating zero: 12 bytes here. Comparing it first rejects longer
  // titles that merely begin the same way.
  const bool same = name.format == 8 && name.nitems == sizeof kTitle - 1 &&
                    std::memcmp(name.value, kTitle, sizeof kTitle - 1) == 0;
  XFree(name.value);
  return same;
}

bool Mapped(Display* display, Window window) {
  XWindowAttributes attributes{};
  // IsViewable also requires every ancestor to be mapped, so a window inside an unmapped frame
  // does not count.
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

Window Search(Display* display, Window parent, Atom pidAtom, pid_t pid) {
  Window root = 0, parentOfParent = 0, *children = nullptr;
  unsigned count = 0;
  // A window that vanished since its parent was listed fails here and counts as having no match,
  // so the search goes on with its siblings.
  if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    const Window w = children[i];
    if (OwnedBy(display, w, pidAtom, pid) && NamedLikeTheGame(display, w) && Mapped(display, w)) {
      found = w;
    } else {
      found = Search(display, w, pidAtom, pid);  // under a window manager's frame
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

Window MappedGameWindowOf(Display* display, pid_t pid) {
  return Search(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WM_PID", False), pid);
}

bool AskWindowToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  // Waits until the server has handled the request, so a BadWindow error reaches the caller's
  // handler before this returns.
  XSync(display, False);
  return sent != 0;
}

}  // namespace tipsnake::test

// The X side of the editor check, kept apart from JUCE's headers (Xlib's
// macros clash with JUCE's names).

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // the connection's resource-id mask

namespace
{
// Held open for the whole run: while a client stays connected the server does
// not reset and forget the atoms interned below.
Display* Keeper()
{
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

int gLastError = 0;
int Record(Display*, XErrorEvent* e)
{
  gLastError = e->error_code;
  return 0;
}

void Collect(Display* d, Window w, XID otherClient, XID mask, int width, int height, std::vector<unsigned long>& found)
{
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i)
  {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && (children[i] & ~mask) != otherClient &&
        a.width == width && a.height == height)
      found.push_back(children[i]);
    Collect(d, children[i], otherClient, mask, width, height, found);
  }
  if (children) XFree(children);
}
}  // namespace

// Xvfb runs no window manager, so nobody has interned the window-manager atoms
// that JUCE looks up only if they exist; its window creation then sets a
// property named by atom None, and Xlib's default handler ends the process on
// the BadAtom error. On a desktop the window manager has interned them.
bool InternWindowManagerAtoms()
{
  Display* d = Keeper();
  if (!d) return false;
  const char* names[] = {"WM_PROTOCOLS",    "WM_DELETE_WINDOW", "WM_TAKE_FOCUS",        "WM_STATE",
                         "WM_CHANGE_STATE", "_MOTIF_WM_HINTS",  "_NET_FRAME_EXTENTS",   "_NET_WM_ALLOWED_ACTIONS",
                         "_NET_WM_PING",    "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
                         "_NET_WORKAREA"};
  for (const char* name : names) XInternAtom(d, name, False);
  XSync(d, False);
  return true;
}

// Viewable windows of the given size inside `top` that another X client made
// (the resource ids of a client share the bits above the server's mask).
std::vector<unsigned long> ForeignWindowsInside(unsigned long top, int width, int height)
{
  std::vector<unsigned long> found;
  Display* d = Keeper();
  if (!d) return found;
  const XID mask = d->resource_mask;
  XSync(d, False);
  auto* previous = XSetErrorHandler(Record);  // a window may go away while the tree is walked
  Collect(d, top, top & ~mask, mask, width, height, found);
  XSync(d, False);
  XSetErrorHandler(previous);
  return found;
}

bool WindowExists(unsigned long window)
{
  Display* d = Keeper();
  if (!d) return false;
  XSync(d, False);
  gLastError = 0;
  auto* previous = XSetErrorHandler(Record);
  XWindowAttributes a;
  const bool answered = XGetWindowAttributes(d, window, &a) != 0;
  XSync(d, False);
  XSetErrorHandler(previous);
  return answered && gLastError == 0;
}

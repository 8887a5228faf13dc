#include "iplug/IGraphicsLinux.h"

#include "lice/lice.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

namespace
{
// The file this code was loaded from, or empty.
std::string ThisModulePath()
{
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&ThisModulePath), &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}

// Xlib's default error handler ends the process. A request that may fail (a
// host that destroyed its window before removing the view, say) runs inside
// a trap that takes its errors and hands the previous handler back. The host's
// own connection is not read while a trap is set: everything here runs on the
// one main thread.
class XErrorTrap
{
public:
  explicit XErrorTrap(Display* display) : mDisplay(display)
  {
    XSync(mDisplay, False);
    sError = 0;
    mPrevious = XSetErrorHandler(&Handler);
  }
  ~XErrorTrap()
  {
    XSync(mDisplay, False);
    XSetErrorHandler(mPrevious);
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Syncs, so that errors of the requests so far are in.
  bool Failed()
  {
    XSync(mDisplay, False);
    return sError != 0;
  }

private:
  static int Handler(Display*, XErrorEvent* error)
  {
    sError = error->error_code;
    return 0;
  }

  static int sError;
  Display* mDisplay;
  XErrorHandler mPrevious;
};
int XErrorTrap::sError = 0;

int ShiftOf(unsigned long mask)
{
  int shift = 0;
  while (mask && !(mask & 1))
  {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int BitsOf(unsigned long mask)
{
  while (mask && !(mask & 1)) mask >>= 1;
  int bits = 0;
  while (mask & 1)
  {
    mask >>= 1;
    ++bits;
  }
  return bits;
}

IMouseMod ModFromState(unsigned int state)
{
  IMouseMod mod;
  mod.L = (state & Button1Mask) != 0;
  mod.R = (state & Button3Mask) != 0;
  mod.S = (state & ShiftMask) != 0;
  mod.C = (state & ControlMask) != 0;
  mod.A = (state & Mod1Mask) != 0;
  return mod;
}
}  // namespace

struct IGraphicsLinux::Window
{
  Display* mDisplay = nullptr;
  ::Window mParent = 0;
  ::Window mWindow = 0;
  GC mGC = nullptr;
  Visual* mVisual = nullptr;
  int mDepth = 0;
  // The surface's 0xAARRGGBB words go to the server as they are on a 24/32-bit
  // TrueColor visual; any other visual gets them converted into mConverted.
  bool mDirect = false;
  XImage* mConverted = nullptr;

  // X11 does not tell double clicks.
  IGraphics::DoubleClickRule mClicks;

  // Who had the keyboard focus before the value entry took it.
  bool mTookFocus = false;
  ::Window mPrevFocus = 0;
  int mPrevRevert = RevertToParent;
};

IGraphicsLinux::IGraphicsLinux(IPlugBase* plug, int width, int height, int refreshFPS)
  : IGraphics(plug, width, height, refreshFPS)
{
}

IGraphicsLinux::~IGraphicsLinux() { IGraphicsLinux::CloseWindow(); }

bool IGraphicsLinux::WindowIsOpen() const { return mWindow != nullptr; }

unsigned long IGraphicsLinux::GetWindowID() const { return mWindow ? mWindow->mWindow : 0; }

int IGraphicsLinux::GetEventFD() const { return mWindow ? ConnectionNumber(mWindow->mDisplay) : -1; }

bool IGraphicsLinux::OpenWindow(void* parent)
{
  CloseWindow();
  const ::Window parentID = static_cast<::Window>(reinterpret_cast<uintptr_t>(parent));
  if (!parentID) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;

  Window* w = new Window();
  w->mDisplay = display;
  w->mParent = parentID;
  bool created = false;
  {
    // The trap syncs on its way out, so the display closes only after it.
    XErrorTrap trap(display);
    XWindowAttributes parentAttrs;
    if (XGetWindowAttributes(display, parentID, &parentAttrs) && !trap.Failed())
    {
      w->mVisual = parentAttrs.visual;
      w->mDepth = parentAttrs.depth;

      XSetWindowAttributes attrs = {};
      attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask |
                         FocusChangeMask | StructureNotifyMask;
      attrs.background_pixmap = None;  // the surface covers every pixel
      attrs.border_pixel = 0;
      w->mWindow =
        XCreateWindow(display, parentID, 0, 0, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixmap | CWBorderPixel, &attrs);
      if (!trap.Failed() && w->mWindow)
      {
        // Tells an XEmbed embedder that the window wants to be shown.
        const Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
        const long info[2] = {0, 1};  // protocol version 0, mapped
        XChangeProperty(display, w->mWindow, xembedInfo, xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        XStoreName(display, w->mWindow, "IPlug");
        w->mGC = XCreateGC(display, w->mWindow, 0, nullptr);
        XMapWindow(display, w->mWindow);
        created = !trap.Failed() && w->mGC;
        if (!created)
        {
          if (w->mGC) XFreeGC(display, w->mGC);
          XDestroyWindow(display, w->mWindow);
        }
      }
    }
  }
  if (!created)
  {
    delete w;
    XCloseDisplay(display);
    return false;
  }

  Visual* v = w->mVisual;
  w->mDirect = v->c_class == TrueColor && (w->mDepth == 24 || w->mDepth == 32) && v->red_mask == 0xff0000 &&
               v->green_mask == 0xff00 && v->blue_mask == 0xff;
  if (!w->mDirect)
  {
    w->mConverted = XCreateImage(display, v, static_cast<unsigned>(w->mDepth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 32, 0);
    if (w->mConverted)
    {
      w->mConverted->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(w->mConverted->bytes_per_line), static_cast<size_t>(mHeight)));
      if (!w->mConverted->data)
      {
        XDestroyImage(w->mConverted);
        w->mConverted = nullptr;
      }
    }
  }
  mWindow = w;
  XFlush(display);
  return true;
}

void IGraphicsLinux::CloseWindow()
{
  IGraphics::CloseWindow();
  if (!mWindow) return;
  Window* w = mWindow;
  mWindow = nullptr;
  Display* display = w->mDisplay;
  {
    XErrorTrap trap(display);
    if (w->mTookFocus)
    {
      ::Window focus = 0;
      int revert = 0;
      XGetInputFocus(display, &focus, &revert);
      if (focus == w->mWindow && w->mPrevFocus) XSetInputFocus(display, w->mPrevFocus, w->mPrevRevert, CurrentTime);
    }
    if (w->mGC) XFreeGC(display, w->mGC);
    if (w->mWindow) XDestroyWindow(display, w->mWindow);
  }
  if (w->mConverted) XDestroyImage(w->mConverted);
  XCloseDisplay(display);
  delete w;
}

void IGraphicsLinux::PresentArea(const IRECT& area)
{
  if (!mWindow || !mWindow->mWindow) return;
  Window* w = mWindow;
  LICE_IBitmap* surface = GetDrawBitmap();
  const IRECT r = area.Intersect(IRECT(0, 0, surface->getWidth(), surface->getHeight()));
  if (r.Empty()) return;

  XErrorTrap trap(w->mDisplay);
  if (w->mDirect)
  {
    XImage* image =
      XCreateImage(w->mDisplay, w->mVisual, static_cast<unsigned>(w->mDepth), ZPixmap, 0,
                   reinterpret_cast<char*>(surface->getBits()), static_cast<unsigned>(surface->getWidth()),
                   static_cast<unsigned>(surface->getHeight()), 32, surface->getRowSpan() * 4);
    if (!image) return;
    image->byte_order = LSBFirst;  // the words as they lie in memory on our little-endian builds
    XPutImage(w->mDisplay, w->mWindow, w->mGC, image, r.L, r.T, r.L, r.T, static_cast<unsigned>(r.W()),
              static_cast<unsigned>(r.H()));
    image->data = nullptr;  // the surface's, not the image's
    XDestroyImage(image);
  }
  else if (w->mConverted)
  {
    Visual* v = w->mVisual;
    const int rs = ShiftOf(v->red_mask), gs = ShiftOf(v->green_mask), bs = ShiftOf(v->blue_mask);
    const int rb = BitsOf(v->red_mask), gb = BitsOf(v->green_mask), bb = BitsOf(v->blue_mask);
    const LICE_pixel* bits = surface->getBits();
    const int span = surface->getRowSpan();
    for (int y = r.T; y < r.B; ++y)
      for (int x = r.L; x < r.R; ++x)
      {
        const LICE_pixel p = bits[y * span + x];
        const unsigned long pixel = (static_cast<unsigned long>(LICE_GETR(p) >> (8 - rb)) << rs) |
                                    (static_cast<unsigned long>(LICE_GETG(p) >> (8 - gb)) << gs) |
                                    (static_cast<unsigned long>(LICE_GETB(p) >> (8 - bb)) << bs);
        XPutPixel(w->mConverted, x, y, pixel);
      }
    XPutImage(w->mDisplay, w->mWindow, w->mGC, w->mConverted, r.L, r.T, r.L, r.T, static_cast<unsigned>(r.W()),
              static_cast<unsigned>(r.H()));
  }
}

// ---- Events -------------------------------------------------------------------

// One handler per event the editor's window takes. A handler may leave the
// window closed behind it (mWindow null, or its X window gone).
struct IGraphicsLinuxEvents
{
  static void OnExpose(IGraphicsLinux& g, const XExposeEvent& e);
  static void OnButtonPress(IGraphicsLinux& g, const XButtonEvent& b);
  static void OnButtonRelease(IGraphicsLinux& g, const XButtonEvent& b);
  static void OnMotion(IGraphicsLinux& g, XEvent& ev);
  static void OnKeyPress(IGraphicsLinux& g, XKeyEvent& k);
  static void OnFocusOut(IGraphicsLinux& g, const XFocusChangeEvent& f);
  static void OnDestroyed(IGraphicsLinux& g, const XDestroyWindowEvent& d);
  // The entry wants the keys while it is open; they go back when it closes.
  static void FollowTextEntry(IGraphicsLinux& g);
};

namespace
{
// The press or release of a button: its modifiers, and the button itself as held.
IMouseMod ButtonMod(const XButtonEvent& b)
{
  IMouseMod mod = ModFromState(b.state);
  mod.L = b.button == Button1;
  mod.R = b.button == Button3;
  return mod;
}

// The keys the value entry takes beside the characters, keypad included.
struct EntryKey
{
  KeySym sym;
  int key;
};
const EntryKey kEntryKeys[] = {
  {XK_Return, IGraphics::kKeyReturn}, {XK_KP_Enter, IGraphics::kKeyReturn},
  {XK_Escape, IGraphics::kKeyEscape}, {XK_BackSpace, IGraphics::kKeyBackspace},
  {XK_Delete, IGraphics::kKeyDelete}, {XK_KP_Delete, IGraphics::kKeyDelete},
  {XK_Left, IGraphics::kKeyLeft},     {XK_KP_Left, IGraphics::kKeyLeft},
  {XK_Right, IGraphics::kKeyRight},   {XK_KP_Right, IGraphics::kKeyRight},
  {XK_Home, IGraphics::kKeyHome},     {XK_KP_Home, IGraphics::kKeyHome},
  {XK_End, IGraphics::kKeyEnd},       {XK_KP_End, IGraphics::kKeyEnd},
};
}  // namespace

void IGraphicsLinuxEvents::OnExpose(IGraphicsLinux& g, const XExposeEvent& e)
{
  // Bring what is dirty up to date, then show the exposed part.
  g.OnTimerTick();
  if (g.mWindow) g.PresentArea(IRECT(e.x, e.y, e.x + e.width, e.y + e.height));
}

void IGraphicsLinuxEvents::OnButtonPress(IGraphicsLinux& g, const XButtonEvent& b)
{
  IMouseMod mod = ButtonMod(b);
  switch (b.button)
  {
    case Button4:
    case Button5: g.OnMouseWheel(b.x, b.y, &mod, b.button == Button4 ? 1 : -1); break;
    case Button1:
    case Button3:
      if (g.mWindow->mClicks.IsSecondPress(b.button == Button1, b.time, b.x, b.y))
        g.OnMouseDblClick(b.x, b.y, &mod);
      else
        g.OnMouseDown(b.x, b.y, &mod);
      break;
    default: break;
  }
}

void IGraphicsLinuxEvents::OnButtonRelease(IGraphicsLinux& g, const XButtonEvent& b)
{
  if (b.button != Button1 && b.button != Button3) return;
  IMouseMod mod = ButtonMod(b);
  g.OnMouseUp(b.x, b.y, &mod);
}

void IGraphicsLinuxEvents::OnMotion(IGraphicsLinux& g, XEvent& ev)
{
  // Only the latest position of a burst matters; the movements add up the same.
  IGraphicsLinux::Window* w = g.mWindow;
  while (XCheckTypedWindowEvent(w->mDisplay, w->mWindow, MotionNotify, &ev))
  {
  }
  IMouseMod mod = ModFromState(ev.xmotion.state);
  g.OnMouseDrag(ev.xmotion.x, ev.xmotion.y, &mod);
}

void IGraphicsLinuxEvents::OnKeyPress(IGraphicsLinux& g, XKeyEvent& k)
{
  char chars[8] = {};
  KeySym sym = NoSymbol;
  const int n = XLookupString(&k, chars, sizeof(chars) - 1, &sym, nullptr);
  if (!g.TextEntryIsOpen()) return;
  for (const EntryKey& entryKey : kEntryKeys)
    if (entryKey.sym == sym)
    {
      g.OnTextEntryKey(entryKey.key);
      return;
    }
  if (n == 1) g.OnTextEntryChar(chars[0]);
}

void IGraphicsLinuxEvents::OnFocusOut(IGraphicsLinux& g, const XFocusChangeEvent& f)
{
  // Focus gone elsewhere closes the entry unchanged, as a press elsewhere does.
  if ((f.mode == NotifyNormal || f.mode == NotifyWhileGrabbed) && f.detail != NotifyInferior &&
      f.detail != NotifyPointer)
  {
    g.mWindow->mTookFocus = false;
    g.CloseTextEntry(false);
  }
}

void IGraphicsLinuxEvents::OnDestroyed(IGraphicsLinux& g, const XDestroyWindowEvent& d)
{
  // Gone with the host's window; nothing is left to destroy.
  if (d.window == g.mWindow->mWindow) g.mWindow->mWindow = 0;
}

void IGraphicsLinuxEvents::FollowTextEntry(IGraphicsLinux& g)
{
  IGraphicsLinux::Window* cur = g.mWindow;
  if (cur && cur->mWindow && g.TextEntryIsOpen() && !cur->mTookFocus)
  {
    XErrorTrap trap(cur->mDisplay);
    XGetInputFocus(cur->mDisplay, &cur->mPrevFocus, &cur->mPrevRevert);
    XSetInputFocus(cur->mDisplay, cur->mWindow, RevertToParent, CurrentTime);
    cur->mTookFocus = !trap.Failed();
  }
  else if (cur && cur->mTookFocus && !g.TextEntryIsOpen())
  {
    // Back to whoever had it.
    cur->mTookFocus = false;
    XErrorTrap trap(cur->mDisplay);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(cur->mDisplay, &focus, &revert);
    if (focus == cur->mWindow && cur->mPrevFocus && cur->mPrevFocus != cur->mWindow)
      XSetInputFocus(cur->mDisplay, cur->mPrevFocus, cur->mPrevRevert, CurrentTime);
  }
}

void IGraphicsLinux::HandlePendingEvents()
{
  using Events = IGraphicsLinuxEvents;
  while (mWindow && XPending(mWindow->mDisplay) > 0)
  {
    XEvent ev;
    XNextEvent(mWindow->mDisplay, &ev);
    if (ev.type == MappingNotify)
    {
      XRefreshKeyboardMapping(&ev.xmapping);  // the keys the entry reads
      continue;
    }
    if (ev.xany.window != mWindow->mWindow) continue;

    switch (ev.type)
    {
      case Expose: Events::OnExpose(*this, ev.xexpose); break;
      case ButtonPress: Events::OnButtonPress(*this, ev.xbutton); break;
      case ButtonRelease: Events::OnButtonRelease(*this, ev.xbutton); break;
      case MotionNotify: Events::OnMotion(*this, ev); break;
      case KeyPress: Events::OnKeyPress(*this, ev.xkey); break;
      case FocusOut: Events::OnFocusOut(*this, ev.xfocus); break;
      case DestroyNotify: Events::OnDestroyed(*this, ev.xdestroywindow); break;
      default: break;
    }
    Events::FollowTextEntry(*this);
  }
}

std::string IGraphicsLinux::GetResourceFolder() const
{
  std::string folder = IGraphics::GetResourceFolder();
  if (!folder.empty()) return folder;
  // The module folder is not known: ask the loader where this code came from.
  folder = ThisModulePath();
  const size_t file = folder.find_last_of('/');
  if (file == std::string::npos) return std::string();
  folder.erase(file);  // ".../Contents/x86_64-linux"
  const size_t arch = folder.find_last_of('/');
  if (arch == std::string::npos) return std::string();
  folder.erase(arch + 1);
  return folder + "Resources/";
}

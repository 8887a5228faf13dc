// The editor in a real X11 window, run as a Linux host runs it: a parent
// window of the host's, a run loop that watches the editor's descriptor and
// fires its timer, and the mouse and keyboard driven through XTest.
//
// Needs an X server ($DISPLAY); CTest runs it under xvfb-run.

#include "../crossover/EditorHost.h"

#include "iplug/IGraphicsLinux.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <functional>

using namespace editortest;

namespace
{
// The host's run loop and frame in one object, as hosts commonly make them.
class TestRunLoop : public IPlugFrame, public Linux::IRunLoop
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
      *obj = static_cast<IPlugFrame*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
      *obj = static_cast<Linux::IRunLoop*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }

  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
  {
    if (!handler) return kInvalidArgument;
    handler->addRef();
    handlers.push_back({handler, fd});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
  {
    for (size_t i = 0; i < handlers.size(); ++i)
      if (handlers[i].handler == handler)
      {
        handler->release();
        handlers.erase(handlers.begin() + static_cast<long>(i));
        return kResultOk;
      }
    return kInvalidArgument;
  }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
  {
    if (!handler) return kInvalidArgument;
    handler->addRef();
    timers.push_back({handler, ms});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
  {
    for (size_t i = 0; i < timers.size(); ++i)
      if (timers[i].handler == handler)
      {
        handler->release();
        timers.erase(timers.begin() + static_cast<long>(i));
        return kResultOk;
      }
    return kInvalidArgument;
  }

  // One turn of the loop: waits a little for the descriptors, calls the
  // handlers of those that are readable, then fires every timer once.
  void Turn()
  {
    std::vector<pollfd> fds;
    for (const Handler& h : handlers) fds.push_back({h.fd, POLLIN, 0});
    if (!fds.empty()) poll(fds.data(), fds.size(), 5);
    const std::vector<Handler> now = handlers;  // handlers may unregister while called
    for (size_t i = 0; i < now.size(); ++i)
      if (fds[i].revents & POLLIN) now[i].handler->onFDIsSet(now[i].fd);
    const std::vector<Timer> due = timers;
    for (const Timer& t : due) t.handler->onTimer();
  }

  struct Handler
  {
    Linux::IEventHandler* handler;
    Linux::FileDescriptor fd;
  };
  struct Timer
  {
    Linux::ITimerHandler* handler;
    Linux::TimerInterval ms;
  };
  std::vector<Handler> handlers;
  std::vector<Timer> timers;
  std::atomic<uint32> refs{1};
};

class X11EditorTest : public PlugFixture
{
protected:
  void WriteImages() override
  {
    for (const char* name : {"background", "goldknob", "goldbutton", "slopeswitch", "outswitch"})
      ASSERT_TRUE(CopyFile(std::string(TV_GUI_DIR) + "/" + name + ".png", resources + name + ".png")) << name;
  }

  void SetUp() override
  {
    PlugFixture::SetUp();
    if (HasFatalFailure()) return;
    host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr) << "no X server: run under xvfb-run";
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(host, &eventBase, &errorBase, &major, &minor)) << "the server has no XTest";
    const int screen = DefaultScreen(host);
    parent = XCreateSimpleWindow(host, RootWindow(host, screen), 0, 0, 600, 320, 0, BlackPixel(host, screen),
                                 WhitePixel(host, screen));
    XSelectInput(host, parent, StructureNotifyMask | SubstructureNotifyMask);
    XMapWindow(host, parent);
    XSync(host, False);
    WaitFor([&] { return Shown(parent); }, "the host's window is shown");

    IPlugView* created = plug->createView("editor");
    view = created ? static_cast<IPlugView*>(created) : static_cast<IPlugView*>(new IPlugVST3View(plug));
    ASSERT_EQ(view->setFrame(&loop), kResultOk);
  }

  void TearDown() override
  {
    if (view)
    {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    EXPECT_TRUE(loop.handlers.empty());
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.refs.load(), 1u) << "the view gave back every reference to the frame";
    if (host)
    {
      if (parent) XDestroyWindow(host, parent);
      XCloseDisplay(host);
    }
    PlugFixture::TearDown();
  }

  bool Shown(::Window w)
  {
    XWindowAttributes attrs;
    return XGetWindowAttributes(host, w, &attrs) && attrs.map_state == IsViewable;
  }

  // Runs the loop until done() holds; fails the test after a generous number of turns.
  void WaitFor(const std::function<bool()>& done, const char* what)
  {
    for (int turn = 0; turn < 2000; ++turn)
    {
      XSync(host, False);
      while (XPending(host))
      {
        XEvent ev;
        XNextEvent(host, &ev);
      }
      if (done()) return;
      loop.Turn();
    }
    ADD_FAILURE() << "gave up waiting: " << what;
  }

  // The editor's window: the one child of the host's window.
  ::Window EditorWindow()
  {
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(host, parent, &root, &up, &children, &n)) return 0;
    ::Window w = n == 1 ? children[0] : 0;
    if (children) XFree(children);
    return w;
  }

  void Attach()
  {
    ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    ASSERT_EQ(loop.handlers.size(), 1u) << "an event handler on the editor's X connection";
    ASSERT_EQ(loop.timers.size(), 1u);
    EXPECT_EQ(loop.timers[0].ms, 33u);
    WaitFor([&] { return EditorWindow() && Shown(EditorWindow()); }, "the editor's window is shown");
    XWindowAttributes attrs;
    ASSERT_TRUE(XGetWindowAttributes(host, EditorWindow(), &attrs));
    EXPECT_EQ(attrs.x, 0);
    EXPECT_EQ(attrs.y, 0);
    EXPECT_EQ(attrs.width, 560);
    EXPECT_EQ(attrs.height, 285);
    IRECT area;
    WaitFor([&] { return !graphics->IsDirty(&area); }, "the timer draws the editor");
  }

  // XTest input at editor coordinates.
  void MoveTo(int x, int y)
  {
    int rx = 0, ry = 0;
    ::Window child = 0;
    XTranslateCoordinates(host, EditorWindow(), DefaultRootWindow(host), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(host, DefaultScreen(host), rx, ry, CurrentTime);
    XSync(host, False);
  }
  void Button(unsigned button, bool down)
  {
    XTestFakeButtonEvent(host, button, down ? True : False, CurrentTime);
    XSync(host, False);
  }
  void ClickAt(int x, int y, unsigned button = 1)
  {
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
  }
  void Key(KeySym sym)
  {
    const KeyCode code = XKeysymToKeycode(host, sym);
    XTestFakeKeyEvent(host, code, True, CurrentTime);
    XTestFakeKeyEvent(host, code, False, CurrentTime);
    XSync(host, False);
  }
  bool Logged(const std::string& line) const
  {
    return std::find(handler.log.begin(), handler.log.end(), line) != handler.log.end();
  }

  // What the window shows, as a bitmap.
  bool Screenshot(LICE_MemBitmap* out)
  {
    XImage* image = XGetImage(host, EditorWindow(), 0, 0, 560, 285, AllPlanes, ZPixmap);
    if (!image) return false;
    out->resize(560, 285);
    for (int y = 0; y < 285; ++y)
      for (int x = 0; x < 560; ++x)
      {
        const unsigned long p = XGetPixel(image, x, y);
        LICE_PutPixel(out, x, y, LICE_RGBA((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, 255));
      }
    XDestroyImage(image);
    return true;
  }

  Display* host = nullptr;
  ::Window parent = 0;
  TestRunLoop loop;
  IPlugView* view = nullptr;
};

TEST_F(X11EditorTest, WindowShowsTheEditorAndTakesClicksDragsAndTypedValues)
{
  Attach();
  ASSERT_FALSE(HasFatalFailure());

  // What the window shows is what the editor drew.
  LICE_MemBitmap shot;
  ASSERT_TRUE(Screenshot(&shot));
  ASSERT_TRUE(LICE_WritePNG((std::string(TV_TEST_OUT_DIR) + "/x11_editor_opened.png").c_str(), &shot, false));
  int differing = 0;
  for (int y = 0; y < 285; ++y)
    for (int x = 0; x < 560; ++x)
      if ((LICE_GetPixel(&shot, x, y) & 0xffffff) != (LICE_GetPixel(graphics->GetDrawBitmap(), x, y) & 0xffffff))
        ++differing;
  EXPECT_EQ(differing, 0);

  // A click on the low band's button.
  ClickAt(95, 196);
  WaitFor([&] { return Logged("end 3"); }, "the release of the band button");
  EXPECT_EQ(handler.Joined(), "begin 3; perform 3; end 3");
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 0.0);

  // A drag of the dry/wet knob, 64 pixels down.
  handler.Clear();
  MoveTo(222, 220);
  Button(1, true);
  for (int dy = 4; dy <= 64; dy += 4) MoveTo(222, 220 + dy);
  Button(1, false);
  WaitFor([&] { return Logged("end 13"); }, "the release of the dry/wet knob");
  ASSERT_GE(handler.log.size(), 3u);
  EXPECT_EQ(handler.log.front(), "begin 13");
  EXPECT_EQ(handler.log.back(), "end 13");
  for (size_t i = 1; i + 1 < handler.log.size(); ++i) EXPECT_EQ(handler.log[i], "perform 13");
  EXPECT_NEAR(handler.values.back(), 0.75, 1e-12);
  EXPECT_DOUBLE_EQ(Param(kDryWet)->Value(), 75.0);

  // A right click asks the host for its menu.
  handler.Clear();
  ClickAt(95, 196, 3);
  WaitFor([&] { return Logged("menu 3 at 95,196"); }, "the host's context menu");
  EXPECT_EQ(handler.Joined(), "menu 3 at 95,196");

  // A value typed into the "Gain Mid" strip.
  handler.Clear();
  const IRECT strip = TextKnob(kCtlGainMid)->GetValueTextRECT();
  ClickAt(strip.L + 30, strip.T + 8);
  WaitFor([&] { return graphics->TextEntryIsOpen() && Logged("end 1"); }, "the value entry");
  IRECT area;
  WaitFor([&] { return !graphics->IsDirty(&area); }, "the entry is drawn");
  ASSERT_TRUE(Screenshot(&shot));
  ASSERT_TRUE(LICE_WritePNG((std::string(TV_TEST_OUT_DIR) + "/x11_editor_entry.png").c_str(), &shot, false));
  EXPECT_EQ(LICE_GetPixel(&shot, strip.R, strip.B) & 0xffffff, 0xffffffu) << "the white entry, one pixel larger";
  Key(XK_minus);
  Key(XK_1);
  Key(XK_2);
  Key(XK_Return);
  WaitFor([&] { return !graphics->TextEntryIsOpen(); }, "Return closes the entry");
  EXPECT_DOUBLE_EQ(Param(kGainMid)->Value(), -12.0);
  EXPECT_EQ(handler.Joined(), "begin 1; end 1; begin 1; perform 1; end 1");

  WaitFor([&] { return !graphics->IsDirty(&area); }, "the last changes are drawn");
  ASSERT_TRUE(Screenshot(&shot));
  ASSERT_TRUE(LICE_WritePNG((std::string(TV_TEST_OUT_DIR) + "/x11_editor_edited.png").c_str(), &shot, false));
}

TEST_F(X11EditorTest, EscapeAndAPressElsewhereCloseTheEntryUnchanged)
{
  Attach();
  ASSERT_FALSE(HasFatalFailure());
  const IRECT strip = TextKnob(kCtlLowFreq)->GetValueTextRECT();
  ClickAt(strip.L + 30, strip.T + 8);
  WaitFor([&] { return graphics->TextEntryIsOpen(); }, "the value entry");
  Key(XK_9);
  Key(XK_Escape);
  WaitFor([&] { return !graphics->TextEntryIsOpen(); }, "Escape closes the entry");
  // Away from the first press: at the same place soon after, it would be a double click.
  ClickAt(strip.L + 45, strip.T + 8);
  WaitFor([&] { return graphics->TextEntryIsOpen(); }, "the value entry again");
  Key(XK_9);
  ClickAt(300, 270);  // elsewhere in the editor
  WaitFor([&] { return !graphics->TextEntryIsOpen(); }, "a press elsewhere closes the entry");
  EXPECT_DOUBLE_EQ(Param(kLowFreq)->Value(), 250.0);
}

TEST_F(X11EditorTest, DetachAndAttachAgain)
{
  Attach();
  ASSERT_FALSE(HasFatalFailure());
  ClickAt(95, 196);
  WaitFor([&] { return Logged("end 3"); }, "the first click");
  ASSERT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(loop.handlers.empty()) << "the run loop lets go of the view";
  EXPECT_TRUE(loop.timers.empty());
  WaitFor([&] { return EditorWindow() == 0; }, "the window goes");

  // The editor keeps its state; a new window opens and works.
  handler.Clear();
  Attach();
  ASSERT_FALSE(HasFatalFailure());
  ClickAt(95, 196);
  WaitFor([&] { return Logged("end 3"); }, "a click in the new window");
  EXPECT_EQ(handler.Joined(), "begin 3; perform 3; end 3");
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 1.0);
}

TEST_F(X11EditorTest, QuickSecondClickIsADoubleClick)
{
  Attach();
  ASSERT_FALSE(HasFatalFailure());
  // Two clicks without waiting in between: the second is a double click, one more press.
  MoveTo(95, 196);
  Button(1, true);
  Button(1, false);
  Button(1, true);
  Button(1, false);
  WaitFor([&] { return handler.log.size() >= 6; }, "both clicks");
  EXPECT_EQ(handler.Joined(), "begin 3; perform 3; end 3; begin 3; perform 3; end 3");
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 1.0);
}

TEST_F(X11EditorTest, OtherParentTypesGetNoWindowButTheEditorOpens)
{
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeNSView), kResultFalse);
  graphics->SetAllControlsDirty();
  IRECT area;
  while (graphics->IsDirty(&area)) graphics->Draw(&area);
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kPlatformTypeHWND), kResultOk);
  EXPECT_TRUE(graphics->IsDirty(&area)) << "OnGUIOpen ran";
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_TRUE(loop.handlers.empty());
  EXPECT_EQ(EditorWindow(), 0u);

  ViewRect size;
  EXPECT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.left, 0);
  EXPECT_EQ(size.top, 0);
  EXPECT_EQ(size.right, 560);
  EXPECT_EQ(size.bottom, 285);
  EXPECT_EQ(view->canResize(), kResultFalse);
  ViewRect bigger(0, 0, 800, 400);
  EXPECT_EQ(view->onSize(&bigger), kResultOk);
  EXPECT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right, 560) << "the editor keeps its size";
}

TEST_F(X11EditorTest, FrameGivenAfterAttachingStillRunsTheWindow)
{
  ASSERT_EQ(view->setFrame(nullptr), kResultOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kPlatformTypeX11EmbedWindowID),
            kResultOk);
  EXPECT_TRUE(graphics->WindowIsOpen());
  EXPECT_TRUE(loop.handlers.empty()) << "no frame, no run loop yet";
  ASSERT_EQ(view->setFrame(&loop), kResultOk);
  ASSERT_EQ(loop.handlers.size(), 1u);
  ASSERT_EQ(loop.timers.size(), 1u);
  WaitFor([&] { return EditorWindow() && Shown(EditorWindow()); }, "the editor's window is shown");
  ClickAt(95, 196);
  WaitFor([&] { return Logged("end 3"); }, "a click");
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 0.0);
  ASSERT_EQ(view->setFrame(nullptr), kResultOk);
  EXPECT_TRUE(loop.handlers.empty()) << "the frame taken away takes its run loop";
  EXPECT_TRUE(loop.timers.empty());
  EXPECT_EQ(loop.refs.load(), 1u);
}

TEST_F(X11EditorTest, ParentThatIsNoWindowGetsNoWindowAndNoCrash)
{
  // An id the server never gave out: Xlib's default handler would end the process.
  void* bogus = reinterpret_cast<void*>(static_cast<uintptr_t>(parent + 0x1234567));
  EXPECT_EQ(view->attached(bogus, kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_TRUE(loop.handlers.empty());
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_FALSE(graphics->WindowIsOpen());
}

TEST_F(X11EditorTest, HostDestroyingItsWindowFirstIsSurvived)
{
  Attach();
  ASSERT_FALSE(HasFatalFailure());
  XDestroyWindow(host, parent);
  parent = 0;
  XSync(host, False);
  for (int i = 0; i < 20; ++i) loop.Turn();
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_FALSE(graphics->WindowIsOpen());
}
}  // namespace

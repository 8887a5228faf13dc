// The editor in a real Win32 window: a host window as parent, the view
// attached to it as "HWND", and the mouse and keyboard as Windows delivers
// them. Needs a display (Xvfb under Wine).

#include "WinHost.h"

#include "vst3/abi/vst3view.h"

#include <algorithm>
#include <set>

using namespace Steinberg;
using namespace winhost;

namespace
{
// Runs the thread's message loop for a while: timers, paints, posted messages.
void Pump(DWORD ms)
{
  // GetTickCount wraps past zero, so the loops here test the signed difference instead of
  // comparing the two counts. With until at 5 and the count at 0xFFFFFFFB the difference is 10, so
  // there is still time left.
  const DWORD until = GetTickCount() + ms;
  do {
    MSG msg;
    // The null window filter takes messages for every window of this thread, so the editor and its
    // edit field are served along with the host window. PeekMessageW returns at once on an empty
    // queue, where GetMessageW would block past the deadline.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(1);
  } while (static_cast<int>(until - GetTickCount()) > 0);
}

// The condition is tested before any waiting, so one that already holds returns true without
// pumping. Otherwise the queue is served in slices of about 5 ms until the condition holds or the
// time is up, which gives false.
template <class Done>
bool PumpUntil(Done done, DWORD ms = 3000)
{
  const DWORD until = GetTickCount() + ms;
  while (!done())
  {
    if (static_cast<int>(until - GetTickCount()) <= 0) return false;
    Pump(5);
  }
  return true;
}

// Packs a client position as mouse messages carry it, x in the low word and y in the high word:
// (95, 196) becomes 0x00C4005F.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

HWND MakeHostWindow()
{
  // A window class can be registered once per process under one name, but every test makes a
  // window. The flag stays false when registration fails, so the next call tries again.
  static bool registered = false;
  if (!registered)
  {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TvTestHostWindow";
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    registered = RegisterClassW(&wc) != 0;
  }
  // 700 by 420 is the outer size with frame and caption, which leaves room for the 560 by 285
  // editor. The window must be visible itself, because IsWindowVisible on a child also looks at
  // its parents.
  HWND wnd = CreateWindowExW(0, L"TvTestHostWindow", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 420, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  if (wnd)
  {
    SetForegroundWindow(wnd);
    Pump(50);
  }
  return wnd;
}

// Each test gets a fresh instance with its editor attached to a host window. When SetUp fails or
// skips, googletest leaves out the test body but still runs TearDown, which therefore checks for a
// view and parent that were never made. The instance itself is released after TearDown, when the
// fixture is destroyed.
class WindowsEditor : public testing::Test
{
public:
  void SetUp() override
  {
    ASSERT_TRUE(inst.Ok());
    ASSERT_EQ(Code(inst.component->initialize(&inst.app)), kComOk);
    ASSERT_EQ(Code(inst.controller->setComponentHandler(&inst.handler)), kComOk);
    parent = MakeHostWindow();
    if (!parent) GTEST_SKIP() << "no window could be made (no display?)";
    view = inst.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Code(view->isPlatformTypeSupported("HWND")), kComOk);
    ASSERT_EQ(Code(view->attached(parent, "HWND")), kComOk);
    editor = FindWindowExW(parent, nullptr, L"IPlugWndClass", L"IPlug");
    ASSERT_NE(editor, nullptr);
    Pump(100);
    // Whatever opening the editor reported is dropped, so the tests can compare the whole log with
    // their own actions.
    inst.handler.Clear();
  }
  void TearDown() override
  {
    if (view)
    {
      // The view goes before its parent: DestroyWindow on the parent would also destroy the
      // editor's window while the view was still attached to it.
      view->removed();
      view->release();
    }
    if (parent) DestroyWindow(parent);
    inst.controller->setComponentHandler(nullptr);
    inst.component->terminate();
  }

  double Normalized(Vst::ParamID id) { return inst.controller->getParamNormalized(id); }
  double Plain(Vst::ParamID id) { return inst.controller->normalizedParamToPlain(id, Normalized(id)); }

  // SendMessageW runs the window procedure before it returns, so callers can check the result at
  // once without pumping. The system's cursor and input queue are not involved.
  void Press(int x, int y, WPARAM keys = 0)
  {
    SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(x, y));
    SendMessageW(editor, WM_LBUTTONUP, keys, At(x, y));
  }

  // A click as the user makes it: the pointer moved onto the point, the
  // button pressed and released through the system's input queue.
  void RealClick(int x, int y)
  {
    POINT at = {x, y};
    ClientToScreen(editor, &at);
    SetCursorPos(at.x, at.y);
    Pump(20);
    // The two events carry no position and act wherever the cursor is, hence the move beforehand.
    // SendInput only queues them, so the caller has to pump until the click has taken effect.
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
  }

  // Looked up afresh on each call, so it gives null once the entry has closed, where a kept handle
  // would be stale.
  HWND Entry() { return FindWindowExW(editor, nullptr, L"EDIT", nullptr); }

  std::wstring EntryText()
  {
    wchar_t text[64] = {};
    GetWindowTextW(Entry(), text, 64);
    return text;
  }

  // Sends the characters directly, without the key-down messages that a real keyboard would put
  // before them.
  void Type(const char* keys)
  {
    for (const char* k = keys; *k; ++k) SendMessageW(Entry(), WM_CHAR, static_cast<WPARAM>(*k), 1);
  }

  bool Logged(const std::string& line)
  {
    return std::find(inst.handler.log.begin(), inst.handler.log.end(), line) != inst.handler.log.end();
  }

  Instance inst;
  HWND parent = nullptr;
  IPlugView* view = nullptr;
  HWND editor = nullptr;
};
}  // namespace

TEST_F(WindowsEditor, OpensAVisibleChildOfItsClassThatTakesTheFocus)
{
  EXPECT_TRUE(IsWindowVisible(editor));
  EXPECT_EQ(GetParent(editor), parent);
  EXPECT_TRUE(GetWindowLongPtrW(editor, GWL_STYLE) & WS_CHILD);
  RECT r;
  GetWindowRect(editor, &r);
  // The rectangle is passed as two points, its top left and bottom right corners, and converted
  // from screen to parent coordinates.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 560);
  EXPECT_EQ(r.bottom - r.top, 285);
  EXPECT_EQ(GetFocus(), editor);

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // The class is looked up under the module's own handle, since window classes belong to the
  // module that registered them.
  ASSERT_TRUE(GetClassInfoExW(inst.module.Handle(), L"IPlugWndClass", &wc));
  // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS; the double click tests below
  // depend on that message.
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(wc.hbrBackground, nullptr);
  EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));

  ViewRect size;
  ASSERT_EQ(Code(view->getSize(&size)), kComOk);
  EXPECT_EQ(size.getWidth(), 560);
  EXPECT_EQ(size.getHeight(), 285);
}

TEST_F(WindowsEditor, TheRedrawTimerPaintsThePanel)
{
  // The timer (id 2) has drawn the panel: the background art shows many colours.
  ASSERT_TRUE(PumpUntil([&] {
    HDC dc = GetDC(editor);
    std::set<COLORREF> colours;
    // Every fourth pixel of one row gives 140 samples. An unpainted or evenly filled window would
    // yield too few colours to pass 8.
    for (int x = 0; x < 560; x += 4) colours.insert(GetPixel(dc, x, 140));
    ReleaseDC(editor, dc);
    return colours.size() > 8;
  }));
  // KillTimer succeeds only if the window has a timer with this id, so the call doubles as the
  // check.
  EXPECT_TRUE(KillTimer(editor, 2)) << "the redraw timer runs under id 2";
}

TEST_F(WindowsEditor, AClickOnABandButtonChangesItsParameter)
{
  // "Low On" sits at (79, 180, 111, 212); a press flips it.
  ASSERT_EQ(Normalized(3), 1.0);
  RealClick(95, 196);
  // The click travels through the system's queue, so the new value and the end of the gesture are
  // each awaited before the log is compared.
  ASSERT_TRUE(PumpUntil([&] { return Normalized(3) == 0.0; }));
  ASSERT_TRUE(PumpUntil([&] { return Logged("end 3"); }));
  EXPECT_EQ(inst.handler.log, (std::vector<std::string>{"begin 3", "perform 3", "end 3"}));
  EXPECT_EQ(inst.handler.values, std::vector<double>{0.0});
  Press(95, 196);
  EXPECT_EQ(Normalized(3), 1.0);
  // A press in the column between two zones of a slope switch sends its unchanged value.
  inst.handler.Clear();
  Press(150 + 28, 40);
  EXPECT_EQ(inst.handler.log, (std::vector<std::string>{"begin 9", "perform 9", "end 9"}));
  EXPECT_EQ(inst.handler.values, std::vector<double>{0.0});
}

TEST_F(WindowsEditor, RightButtonAsksTheHostForItsMenuInstead)
{
  SendMessageW(editor, WM_RBUTTONDOWN, MK_RBUTTON, At(95, 196));
  SendMessageW(editor, WM_RBUTTONUP, 0, At(95, 196));
  EXPECT_EQ(Normalized(3), 1.0);
  ASSERT_EQ(inst.handler.log.size(), 1u);
  // rfind from position 0 matches only at the start of the line, so whatever follows the parameter
  // id is left open. The single log entry also shows that no edit was begun.
  EXPECT_EQ(inst.handler.log[0].rfind("menu 3 ", 0), 0u) << inst.handler.log[0];
}

TEST_F(WindowsEditor, DragWheelAndDoubleClickReachTheDryWetKnob)
{
  // Dry/wet at (190, 203, 254, 267), 100 % at first. Down by 128 pixels: half the
  // range at gearing 4 over 64 pixels.
  SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, At(222, 210));
  // Capture keeps the moves coming when the pointer leaves the window, as it does here: y = 338
  // lies below the editor's 285 rows.
  EXPECT_EQ(GetCapture(), editor);
  SendMessageW(editor, WM_MOUSEMOVE, MK_LBUTTON, At(222, 274));
  SendMessageW(editor, WM_MOUSEMOVE, MK_LBUTTON, At(222, 338));
  SendMessageW(editor, WM_LBUTTONUP, 0, At(222, 338));
  EXPECT_NE(GetCapture(), editor);
  // The two moves of 64 pixels add up: 128 / (64 * 4) = 0.5, taking 100 % down to 50 %.
  EXPECT_NEAR(Plain(13), 50.0, 1e-9);
  // Moves without a button held are no drags.
  SendMessageW(editor, WM_MOUSEMOVE, 0, At(222, 100));
  EXPECT_NEAR(Plain(13), 50.0, 1e-9);

  // Shift gears down tenfold: 128 pixels up is 5 %.
  SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(222, 210));
  SendMessageW(editor, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(222, 82));
  SendMessageW(editor, WM_LBUTTONUP, MK_SHIFT, At(222, 82));
  EXPECT_NEAR(Plain(13), 55.0, 1e-9);

  // The wheel: one notch (120) is one step of 0.01; its position is on the screen.
  POINT at = {222, 235};
  // Wheel messages carry screen coordinates, unlike the button and move messages, which use client
  // ones.
  ClientToScreen(editor, &at);
  // The signed distance sits in the high word: two notches down are -240, or 0xFF10 as a WORD, and
  // take 55 % to 53 %.
  SendMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
  EXPECT_NEAR(Plain(13), 53.0, 1e-9);
  SendMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), MAKELPARAM(at.x, at.y));
  EXPECT_NEAR(Plain(13), 53.0, 1e-9) << "half a notch is no step";

  // A double click returns the knob to its default.
  inst.handler.Clear();
  SendMessageW(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, At(222, 235));
  SendMessageW(editor, WM_LBUTTONUP, 0, At(222, 235));
  EXPECT_EQ(Normalized(13), 1.0);
  EXPECT_EQ(inst.handler.log, (std::vector<std::string>{"begin 13", "perform 13", "end 13"}));
  ASSERT_EQ(inst.handler.values.size(), 1u);
  EXPECT_NEAR(inst.handler.values[0], 1.0, 5e-7);
}

TEST_F(WindowsEditor, DoubleClickOnAButtonIsOneMorePress)
{
  SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, At(502, 196));
  SendMessageW(editor, WM_LBUTTONUP, 0, At(502, 196));
  EXPECT_EQ(Normalized(5), 0.0);
  // Windows sends the second of two quick presses as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN.
  // A button that ignored it would lose that press.
  SendMessageW(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, At(502, 196));
  SendMessageW(editor, WM_LBUTTONUP, 0, At(502, 196));
  EXPECT_EQ(Normalized(5), 1.0);
}

TEST_F(WindowsEditor, ValueEntryIsANativeEditOverTheTextStrip)
{
  // "Gain Low" at (47, 35, 115, 123): its text strip is the bottom 20 rows.
  Press(81, 110);
  HWND entry = Entry();
  ASSERT_NE(entry, nullptr);
  RECT r;
  GetWindowRect(entry, &r);
  MapWindowPoints(HWND_DESKTOP, editor, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 47);
  EXPECT_EQ(r.top, 103);
  // The strip spans 47 to 115 and 103 to 123; the edit window reaches one pixel further to the
  // right and bottom.
  EXPECT_EQ(r.right, 116);
  EXPECT_EQ(r.bottom, 124);
  EXPECT_EQ(EntryText(), L"0.0");
  EXPECT_EQ(SendMessageW(entry, EM_GETLIMITTEXT, 0, 0), 7);
  EXPECT_EQ(GetFocus(), entry);
  LOGFONTW lf = {};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(entry, WM_GETFONT, 0, 0)), sizeof(lf), &lf));
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Arial");

  // The first character replaces the selected text; letters are refused.
  Type("-1x2");
  EXPECT_EQ(EntryText(), L"-12");
  inst.handler.Clear();
  SendMessageW(entry, WM_KEYDOWN, VK_RETURN, 1);
  // Return closes the field, so the handle kept above is no longer valid and the entry is looked
  // up again.
  EXPECT_EQ(Entry(), nullptr);
  EXPECT_NEAR(Plain(0), -12.0, 1e-9);
  EXPECT_TRUE(Logged("begin 0"));
  EXPECT_TRUE(Logged("end 0"));
  EXPECT_EQ(GetFocus(), editor);
}

TEST_F(WindowsEditor, FrequencyEntryTakesNoPointAndSevenCharactersAtMost)
{
  // "Low Freq" at (147, 110, 215, 198).
  Press(181, 188);
  ASSERT_NE(Entry(), nullptr);
  Type("1.5");
  EXPECT_EQ(EntryText(), L"15");
  Type("123456789");
  // "15" leaves room for five more characters, so 12345 is taken and 6789 refused. Four backspaces
  // then leave 151.
  EXPECT_EQ(EntryText(), L"1512345");
  SendMessageW(Entry(), WM_CHAR, 8, 1);  // backspace
  SendMessageW(Entry(), WM_CHAR, 8, 1);
  SendMessageW(Entry(), WM_CHAR, 8, 1);
  SendMessageW(Entry(), WM_CHAR, 8, 1);
  EXPECT_EQ(EntryText(), L"151");
  SendMessageW(Entry(), WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(Entry(), nullptr);
  EXPECT_EQ(Plain(11), 151.0);
}

TEST_F(WindowsEditor, EntryClosesUnchangedOnAPressElsewhereTheWheelOrLostFocus)
{
  // "Gain Mid" at (246, 35, 314, 123).
  struct Closer
  {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers; the fixture reaches
    // them as the argument.
    void (*close)(WindowsEditor&);
  } closers[] = {
    {"press elsewhere", [](WindowsEditor& t) { t.Press(10, 10); }},
    {"wheel", [](WindowsEditor& t) { SendMessageW(t.Entry(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }},
    {"escape", [](WindowsEditor& t) { SendMessageW(t.Entry(), WM_KEYDOWN, VK_ESCAPE, 1); }},
    {"focus gone", [](WindowsEditor& t) { SetFocus(t.parent); }},
  };
  for (const Closer& c : closers)
  {
    SCOPED_TRACE(c.what);
    Press(280, 113);
    ASSERT_NE(Entry(), nullptr);
    // The typed 5 makes the field differ from the parameter, so a closer that committed the text
    // would show up as a gain of 5 instead of 0.
    Type("5");
    inst.handler.Clear();
    c.close(*this);
    // The entry need not vanish within the closing call itself; messages are served until it has.
    EXPECT_TRUE(PumpUntil([&] { return Entry() == nullptr; }));
    EXPECT_EQ(Plain(1), 0.0);
    // googletest evaluates the streamed text only when the check fails, so front() is never called
    // on an empty log.
    EXPECT_TRUE(inst.handler.log.empty()) << inst.handler.log.front();
  }
  // A press while an entry is open only closes it.
  Press(280, 113);
  ASSERT_NE(Entry(), nullptr);
  // This point lies on the "Low On" button, which would flip to 0 if the press went through.
  Press(95, 196);
  EXPECT_EQ(Entry(), nullptr);
  EXPECT_EQ(Normalized(3), 1.0);
}

TEST(WindowsEditorClass, RegisteredWithTheFirstWindowAndGoneWithTheLast)
{
  // Both instances load the same file, so Windows gives them one module with one handle, and their
  // editors share one window class.
  Instance a, b;
  ASSERT_TRUE(a.Ok() && b.Ok());
  ASSERT_EQ(Code(a.component->initialize(&a.app)), kComOk);
  ASSERT_EQ(Code(b.component->initialize(&b.app)), kComOk);
  HWND parentA = MakeHostWindow(), parentB = MakeHostWindow();
  if (!parentA || !parentB) GTEST_SKIP() << "no window could be made (no display?)";
  auto registered = [&] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    return GetClassInfoExW(a.module.Handle(), L"IPlugWndClass", &wc) != FALSE;
  };
  // Initialising the components registers nothing; the class appears only once a window is opened.
  EXPECT_FALSE(registered());
  IPlugView* viewA = a.controller->createView("editor");
  IPlugView* viewB = b.controller->createView("editor");
  ASSERT_TRUE(viewA && viewB);
  EXPECT_EQ(Code(viewA->isPlatformTypeSupported("X11EmbedWindowID")), kComFalse);
  EXPECT_EQ(Code(viewA->isPlatformTypeSupported("NSView")), kComFalse);
  // Another parent type opens nothing, yet attaching succeeds.
  EXPECT_EQ(Code(viewA->attached(parentA, "NSView")), kComOk);
  EXPECT_EQ(FindWindowExW(parentA, nullptr, L"IPlugWndClass", nullptr), nullptr);
  viewA->removed();

  ASSERT_EQ(Code(viewA->attached(parentA, "HWND")), kComOk);
  EXPECT_TRUE(registered());
  ASSERT_EQ(Code(viewB->attached(parentB, "HWND")), kComOk);
  viewA->removed();
  EXPECT_EQ(FindWindowExW(parentA, nullptr, L"IPlugWndClass", nullptr), nullptr);
  EXPECT_TRUE(registered()) << "the second editor still has its window";
  viewB->removed();
  EXPECT_FALSE(registered());
  // Attached again: a new window.
  ASSERT_EQ(Code(viewB->attached(parentB, "HWND")), kComOk);
  EXPECT_NE(FindWindowExW(parentB, nullptr, L"IPlugWndClass", L"IPlug"), nullptr);
  viewB->removed();
  viewA->release();
  viewB->release();
  DestroyWindow(parentA);
  DestroyWindow(parentB);
  a.component->terminate();
  b.component->terminate();
}

/*
 * Shows the editor's surface in a Win32 child window and turns that window's messages into calls
 * on the base class. Pixels go from the surface into a DIB section and are blitted to the screen
 * from there, on redraw ticks as well as in WM_PAINT. WndProc finds its object through the
 * window's user data and hands each message to a handler; EditProc does the same for the native
 * value entry, which it subclasses. The two procedures, the object and the open count share one
 * Window record, which must exist before CreateWindowExW and outlive DestroyWindow because both
 * send messages that look it up.
 */
#include <windows.h>
#include <windowsx.h>
#undef DrawText

#include "iplug/IGraphicsWin.h"

#include "iplug/IControl.h"
#include "iplug/IParam.h"
#include "lice/lice.h"
#include "lice/lice_png.h"

#include <cstring>
#include <string>

namespace
{
const wchar_t kClassName[] = L"IPlugWndClass";
const wchar_t kWindowTitle[] = L"IPlug";
// Posted by a value entry that lost the focus; wParam is the entry's serial.
const UINT kMsgEntryLostFocus = WM_APP + 1;

// Every editor window of the process shares the class; the last one to close
// takes it away again.
int gOpenWindows = 0;

// The module this code lives in, for the window class when no instance was given.
HINSTANCE ThisModule()
{
  // The module is found from this function's own address, so a DLL gets its own handle and not
  // that of the host's executable. The reference count is left alone, so there is nothing to free.
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// UTF-8 to UTF-16; null counts as an empty string. The length -1 makes Windows count the
// terminator too, so "abc" gives n = 4 and the string is cut back to 3.
std::wstring Widen(const char* utf8)
{
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8 ? utf8 : "", -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8 ? utf8 : "", -1, &wide[0], n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

// The reverse of Widen, with the same terminator counting. Unlike there, wide must not be null.
std::string Narrow(const wchar_t* wide)
{
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], n, nullptr, nullptr);
  text.resize(static_cast<size_t>(n - 1));
  return text;
}

COLORREF ToColorRef(const IColor& c)
{
  // Alpha is dropped, as a COLORREF has none.
  return RGB(static_cast<BYTE>(c.R), static_cast<BYTE>(c.G), static_cast<BYTE>(c.B));
}

// The buttons and keys of a mouse message (wParam of the client-area messages).
IMouseMod ModFromKeys(WPARAM keys)
{
  IMouseMod mod;
  mod.L = (keys & MK_LBUTTON) != 0;
  mod.R = (keys & MK_RBUTTON) != 0;
  mod.S = (keys & MK_SHIFT) != 0;
  mod.C = (keys & MK_CONTROL) != 0;
  // The message's key flags have no bit for Alt, so its state is asked for separately; a negative
  // result means the key is down.
  mod.A = GetKeyState(VK_MENU) < 0;
  return mod;
}
}  // namespace

// ---- The native window ------------------------------------------------------

struct IGraphicsWin::Window
{
  // Null during CreateWindowExW and again after WM_NCDESTROY. The record itself stays until
  // CloseWindow deletes it.
  HWND mWnd = nullptr;
  // Kept because the class has to be unregistered with the instance it was registered with.
  HINSTANCE mClassInstance = nullptr;
  // What the screen shows: the surface's pixels (B, G, R, A in memory, rows
  // top-down, as LICE keeps them) copied in by area and blitted from here.
  HDC mMemDC = nullptr;
  HBITMAP mDIB = nullptr;
  // The bitmap the memory DC came with. It is selected back before the DIB is deleted, since GDI
  // does not delete a bitmap that is still selected.
  HGDIOBJ mPrevDIB = nullptr;
  // Points into mDIB's memory and is not freed by itself. Null means the DIB or its DC could not
  // be made.
  LICE_pixel* mDIBBits = nullptr;
  HDC mPaintDC = nullptr;  // during WM_PAINT

  // The value entry.
  HWND mEdit = nullptr;
  // The EDIT class's own procedure, which EditProc passes on to and which is put back before the
  // control goes.
  WNDPROC mEditDefProc = nullptr;
  HFONT mEditFont = nullptr;
  HBRUSH mEditBrush = nullptr;
  COLORREF mEditFG = 0, mEditBG = 0;
  // Set only while an entry is open; neither the control nor the parameter is owned here.
  IControl* mEditControl = nullptr;
  IParam* mEditParam = nullptr;
  // The characters that may be typed or pasted; the empty default takes none.
  const char* mEditAccepted = "";
  // Goes up with each entry opened, so that a late focus message can be matched to the entry that
  // posted it.
  unsigned mEditSerial = 0;
};

struct IGraphicsWinProcs
{
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

IGraphicsWin::IGraphicsWin(IPlugBase* plug, int width, int height, int refreshFPS)
  : IGraphics(plug, width, height, refreshFPS)
{
}

// The native window is closed here, while this class's part of the object still exists for the
// messages that closing sends. The qualified name makes it plain that no override further down is
// called.
IGraphicsWin::~IGraphicsWin() { IGraphicsWin::CloseWindow(); }

bool IGraphicsWin::WindowIsOpen() const { return mWindow && mWindow->mWnd; }

void* IGraphicsWin::GetWindow() const { return mWindow ? mWindow->mWnd : nullptr; }

void* IGraphicsWin::GetTextEntryWindow() const { return mWindow ? mWindow->mEdit : nullptr; }

int IGraphicsWin::GetOpenWindowCount() { return gOpenWindows; }

bool IGraphicsWin::OpenWindow(void* parent)
{
  // Comes before the parent is checked, so a call with a bad parent still closes the window that
  // was open.
  CloseWindow();
  HWND parentWnd = static_cast<HWND>(parent);
  if (!parentWnd || !IsWindow(parentWnd)) return false;

  Window* w = new Window();
  w->mClassInstance = mHInstance ? static_cast<HINSTANCE>(mHInstance) : ThisModule();
  // Only the first window registers the class. The count goes up after this has succeeded, so the
  // failure path has just the record to delete.
  if (gOpenWindows == 0)
  {
    WNDCLASSW wc = {};
    // Without this style, the second press of a double click would arrive as an ordinary
    // button-down message.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = IGraphicsWinProcs::WndProc;
    wc.hInstance = w->mClassInstance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;  // the surface covers every pixel
    wc.lpszClassName = kClassName;
    // A class left behind by a window that outlived its editor is taken as it is.
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
      delete w;
      return false;
    }
  }
  ++gOpenWindows;

  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = mWidth;
  bmi.bmiHeader.biHeight = -mHeight;  // top-down, as the surface
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  w->mMemDC = CreateCompatibleDC(nullptr);
  w->mDIB = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A failure here is not reported at once: mDIBBits stays null and is checked after the window is
  // created, so that one cleanup path serves both.
  if (w->mMemDC && w->mDIB && bits)
  {
    w->mDIBBits = static_cast<LICE_pixel*>(bits);
    w->mPrevDIB = SelectObject(w->mMemDC, w->mDIB);
  }

  // Must be set before CreateWindowExW, which sends WM_CREATE before it returns; WndProc leaves
  // messages to Windows while mWindow is null.
  mWindow = w;
  // WM_CREATE starts the redraw timer.
  w->mWnd = CreateWindowExW(0, kClassName, kWindowTitle, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, mWidth, mHeight,
                            parentWnd, nullptr, w->mClassInstance, this);
  // CloseWindow copes with a half-built record: it frees what was made and takes the count back
  // down.
  if (!w->mWnd || !w->mDIBBits)
  {
    CloseWindow();
    return false;
  }
  SetFocus(w->mWnd);
  return true;
}

void IGraphicsWin::CloseWindow()
{
  // Needs mWindow, so it comes first; the entry's text is discarded.
  CloseNativeTextEntry(false);
  // Runs even without a native window, so the base's own closing is not skipped.
  IGraphics::CloseWindow();
  if (!mWindow) return;
  Window* w = mWindow;
  if (w->mWnd)
  {
    KillTimer(w->mWnd, kTimerID);
    if (GetCapture() == w->mWnd) ReleaseCapture();
    // The host may have destroyed its window, and ours with it, already.
    if (IsWindow(w->mWnd)) DestroyWindow(w->mWnd);
  }
  // Cleared only after DestroyWindow, because OnDestroy and OnNcDestroy reach the record through
  // it.
  mWindow = nullptr;
  if (w->mMemDC)
  {
    if (w->mPrevDIB) SelectObject(w->mMemDC, w->mPrevDIB);
    DeleteDC(w->mMemDC);
  }
  if (w->mDIB) DeleteObject(w->mDIB);
  // With two windows open, the first close takes the count from 2 to 1 and leaves the class; the
  // second reaches 0 and unregisters it.
  if (gOpenWindows > 0 && --gOpenWindows == 0) UnregisterClassW(kClassName, w->mClassInstance);
  delete w;
}

LICE_IBitmap* IGraphicsWin::OSLoadBitmap(int id, const char* name)
{
  if (!HasPNGExtension(name)) return nullptr;
  HMODULE module = static_cast<HMODULE>(mHInstance);
  // With no instance set this is null, and Windows then searches the executable of the process.
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
  if (!resource) return nullptr;
  const DWORD size = SizeofResource(module, resource);
  if (size < 8) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  // The pointer leads into the loaded module itself, so there is nothing to unlock or free after
  // decoding.
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return nullptr;
  return LICE_LoadPNGFromMemory(data, static_cast<int>(size));
}

// Copies one area of the surface into the DIB and blits the same area to the window. It does
// nothing while no window or DIB exists.
void IGraphicsWin::PresentArea(const IRECT& area)
{
  Window* w = mWindow;
  if (!w || !w->mWnd || !w->mDIBBits) return;
  LICE_IBitmap* surface = GetDrawBitmap();
  // Clipped to both the surface and the window, whose sizes can differ, so the copy stays inside
  // both buffers. An area from -5 to 50 across starts at 0.
  const IRECT r =
    area.Intersect(IRECT(0, 0, surface->getWidth(), surface->getHeight())).Intersect(IRECT(0, 0, mWidth, mHeight));
  if (r.Empty()) return;
  const LICE_pixel* src = surface->getBits();
  // Surface rows may be longer than the visible width. At x = 10, y = 2, with a width of 300 and a
  // span of 304, the source offset is 618 and the DIB offset 610.
  const int span = surface->getRowSpan();
  GdiFlush();  // GDI is done with the section before its bits change
  for (int y = r.T; y < r.B; ++y)
    std::memcpy(w->mDIBBits + static_cast<size_t>(y) * mWidth + r.L, src + static_cast<size_t>(y) * span + r.L,
                static_cast<size_t>(r.W()) * sizeof(LICE_pixel));
  // Inside WM_PAINT the DC from BeginPaint is used, and EndPaint releases it. Otherwise a DC is
  // borrowed for this blit and must be given back below.
  HDC dc = w->mPaintDC ? w->mPaintDC : GetDC(w->mWnd);
  if (!dc) return;
  BitBlt(dc, r.L, r.T, r.W(), r.H(), w->mMemDC, r.L, r.T, SRCCOPY);
  if (!w->mPaintDC) ReleaseDC(w->mWnd, dc);
}

// ---- Value entry ----------------------------------------------------------------

void IGraphicsWin::CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str, IParam* param)
{
  Window* w = mWindow;
  if (!w || !w->mWnd)
  {
    // No window to put a native entry in: the framework's own, drawn into the surface.
    IGraphics::CreateTextEntry(control, text, rect, str, param);
    return;
  }
  // An entry already open is left as it is and the new request dropped.
  if (TextEntryIsOpen() || !control || !rect) return;
  IText style = text ? *text : IText();

  DWORD align = ES_CENTER;
  if (style.mAlign == IText::kAlignNear)
    align = ES_LEFT;
  else if (style.mAlign == IText::kAlignFar)
    align = ES_RIGHT;
  HWND edit = CreateWindowExW(0, L"EDIT", Widen(str).c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | align, rect->L,
                              rect->T, rect->W() + 1, rect->H() + 1, w->mWnd, nullptr, w->mClassInstance, nullptr);
  if (!edit) return;

  LOGFONTW lf = {};
  // A positive height asks for the height of the whole character cell; a negative one would mean
  // the characters alone.
  lf.lfHeight = style.mSize;
  lf.lfWeight = (style.mStyle & IText::kStyleBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style.mStyle & IText::kStyleItalic) ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  // Longer names are cut to fit the fixed array, terminator included.
  lstrcpynW(lf.lfFaceName, Widen(style.mFont).c_str(), LF_FACESIZE);
  // The control uses the font but does not own it, so the handle is kept and deleted when the
  // entry closes.
  w->mEditFont = CreateFontIndirectW(&lf);
  if (w->mEditFont) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(w->mEditFont), FALSE);
  w->mEditFG = ToColorRef(style.mTextEntryFGColor);
  w->mEditBG = ToColorRef(style.mTextEntryBGColor);
  w->mEditBrush = CreateSolidBrush(w->mEditBG);

  // The record is filled in before the control is subclassed and focused, because EditProc handles
  // messages only for the window stored in mEdit.
  w->mEdit = edit;
  w->mEditControl = control;
  w->mEditParam = param;
  w->mEditAccepted = TextEntryCharacters(param);
  ++w->mEditSerial;
  // A limit of 0 tells the EDIT control to use its own maximum, so a length that is not positive
  // means no limit of ours.
  const int limit = control->GetTextEntryLength();
  SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(limit > 0 ? limit : 0), 0);
  // Set before the procedure is swapped, as EditProc finds the object through it.
  SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  w->mEditDefProc = reinterpret_cast<WNDPROC>(
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IGraphicsWinProcs::EditProc)));
  // Selects the whole text, so that typing replaces the old value.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

// Counts the base's surface-drawn entry as well, so the two kinds are not open together.
bool IGraphicsWin::TextEntryIsOpen() const { return (mWindow && mWindow->mEdit) || IGraphics::TextEntryIsOpen(); }

void IGraphicsWin::CloseNativeTextEntry(bool apply)
{
  Window* w = mWindow;
  if (!w || !w->mEdit) return;
  // These copies outlive the fields, which are cleared before the text is applied.
  HWND edit = w->mEdit;
  IControl* control = w->mEditControl;
  IParam* param = w->mEditParam;
  std::string text;
  if (apply)
  {
    // The text has to be read while the control still exists. The length leaves out the
    // terminator, hence the extra character in the buffer.
    const int len = GetWindowTextLengthW(edit);
    std::wstring wide(static_cast<size_t>(len) + 1, L'\0');
    GetWindowTextW(edit, &wide[0], len + 1);
    text = Narrow(wide.c_str());
  }
  // Closed before applying: the edit may reach the plug-in, which may prompt again.
  w->mEdit = nullptr;
  w->mEditControl = nullptr;
  w->mEditParam = nullptr;
  // Asked before the control is destroyed, since that moves the focus. If the focus had already
  // gone elsewhere, it is not pulled back to the editor.
  const bool hadFocus = GetFocus() == edit;
  // With its own procedure back, the control's last messages, such as the focus loss, bypass
  // EditProc and post nothing.
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->mEditDefProc));
  DestroyWindow(edit);
  if (w->mEditFont) DeleteObject(w->mEditFont);
  if (w->mEditBrush) DeleteObject(w->mEditBrush);
  w->mEditFont = nullptr;
  w->mEditBrush = nullptr;
  if (hadFocus && w->mWnd) SetFocus(w->mWnd);
  if (apply) SetFromStringAfterPrompt(control, param, text.c_str());
}

// Blocks until the menu is closed, while TrackPopupMenu runs its own message loop. It only reports
// the choice; setting the parameter is left to the caller.
int IGraphicsWin::PopupParamMenu(IParam* param, IRECT* rect)
{
  Window* w = mWindow;
  if (!w || !w->mWnd || !param || !rect || param->GetNDisplayTexts() <= 0) return -1;
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (int i = 0; i < param->GetNDisplayTexts(); ++i)
  {
    double value = 0.0;
    const char* text = param->GetDisplayTextAtIdx(i, &value);
    // The tick needs an exact match, so a value lying between two display texts leaves the menu
    // without one.
    const UINT flags = MF_STRING | (value == param->Value() ? MF_CHECKED : 0);
    // Ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen. The third text has
    // id 3 and comes back as index 2; a dismissed menu gives -1.
    AppendMenuW(menu, flags, static_cast<UINT_PTR>(i + 1), Widen(text).c_str());
  }
  // The menu's top left corner goes to the bottom left of rect, turned into the screen coordinates
  // that TrackPopupMenu expects.
  POINT at = {rect->L, rect->B};
  ClientToScreen(w->mWnd, &at);
  const int chosen =
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, w->mWnd, nullptr);
  DestroyMenu(menu);
  return chosen > 0 ? chosen - 1 : -1;
}

// ---- Messages ---------------------------------------------------------------------

namespace
{
// One message to the editor's window, and what Windows itself would do with it.
struct Msg
{
  HWND hWnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;

  LRESULT Default() const { return DefWindowProcW(hWnd, msg, wParam, lParam); }
  // Read as signed, because a captured drag can leave the window: 5 pixels left of it arrives as
  // 0xFFFB and must give -5.
  int X() const { return GET_X_LPARAM(lParam); }
  int Y() const { return GET_Y_LPARAM(lParam); }
  // The buttons and keys of a press or release, the button itself as held.
  IMouseMod ButtonMod(UINT leftMsg, UINT rightMsg) const
  {
    // On a release, Windows no longer reports the button as down, so both flags are set from the
    // message. The other button is cleared even if it is held.
    IMouseMod mod = ModFromKeys(wParam);
    mod.L = msg == leftMsg;
    mod.R = msg == rightMsg;
    return mod;
  }
};
}  // namespace

// One handler per message the editor's window takes; each returns the
// message's result.
struct IGraphicsWinMessages
{
  using Window = IGraphicsWin::Window;
  // A press, double click or wheel anywhere but on an open entry closes it
  // unchanged and goes no further: true when it did.
  static bool EntryTookIt(IGraphicsWin& g, Window& w);
  static LRESULT OnCreate(IGraphicsWin& g, const Msg& m);
  static LRESULT OnTimer(IGraphicsWin& g, const Msg& m);
  static LRESULT OnPaint(IGraphicsWin& g, Window& w, const Msg& m);
  static LRESULT OnButtonDown(IGraphicsWin& g, Window& w, const Msg& m);
  static LRESULT OnButtonUp(IGraphicsWin& g, const Msg& m);
  static LRESULT OnDoubleClick(IGraphicsWin& g, Window& w, const Msg& m);
  static LRESULT OnMouseMove(IGraphicsWin& g, Window& w, const Msg& m);
  static LRESULT OnWheel(IGraphicsWin& g, Window& w, const Msg& m);
  static LRESULT OnEntryColours(Window& w, const Msg& m);
  static LRESULT OnEntryLostFocus(IGraphicsWin& g, Window& w, const Msg& m);
  static LRESULT OnDestroy(Window& w, const Msg& m);
  static LRESULT OnNcDestroy(Window& w, const Msg& m);
};

bool IGraphicsWinMessages::EntryTookIt(IGraphicsWin& g, Window& w)
{
  if (!w.mEdit) return false;
  g.CloseNativeTextEntry(false);
  return true;
}

LRESULT IGraphicsWinMessages::OnCreate(IGraphicsWin& g, const Msg& m)
{
  // At 30 frames a second this is 33 ms. Without a callback the ticks arrive as WM_TIMER in
  // WndProc.
  SetTimer(m.hWnd, IGraphicsWin::kTimerID, static_cast<UINT>(1000 / g.FPS()), nullptr);
  return 0;
}

LRESULT IGraphicsWinMessages::OnTimer(IGraphicsWin& g, const Msg& m)
{
  if (m.wParam != IGraphicsWin::kTimerID) return m.Default();
  g.OnTimerTick();
  return 0;
}

LRESULT IGraphicsWinMessages::OnPaint(IGraphicsWin& g, Window& w, const Msg& m)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m.hWnd, &ps);
  if (dc)
  {
    // What is dirty first, shown in full (the paint DC would clip it to the
    // damage), then the damaged area from the surface.
    if (!g.OnTimerTick() && g.GetDrawBitmap()->getWidth() != g.Width())
    {
      // Reached when the tick drew nothing and the surface does not have the editor's width; a
      // full draw gives the blit below something to show.
      IRECT all(0, 0, g.Width(), g.Height());
      g.Draw(&all);
    }
    // Set only around this one call, after the tick, so that the tick's own presents go through an
    // unclipped DC.
    w.mPaintDC = dc;
    g.PresentArea(IRECT(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom));
    w.mPaintDC = nullptr;
  }
  // Pairs with BeginPaint even when no DC was obtained.
  EndPaint(m.hWnd, &ps);
  return 0;
}

LRESULT IGraphicsWinMessages::OnButtonDown(IGraphicsWin& g, Window& w, const Msg& m)
{
  if (EntryTookIt(g, w)) return 0;
  // Keeps moves and the release coming when the pointer leaves the window. OnMouseMove also takes
  // the capture as the sign that a drag began here.
  SetCapture(m.hWnd);
  IMouseMod mod = m.ButtonMod(WM_LBUTTONDOWN, WM_RBUTTONDOWN);
  g.OnMouseDown(m.X(), m.Y(), &mod);
  return 0;
}

LRESULT IGraphicsWinMessages::OnButtonUp(IGraphicsWin& g, const Msg& m)
{
  // With both buttons held, the first release already ends the drag, as later moves no longer find
  // the capture.
  if (GetCapture() == m.hWnd) ReleaseCapture();
  IMouseMod mod = m.ButtonMod(WM_LBUTTONUP, WM_RBUTTONUP);
  g.OnMouseUp(m.X(), m.Y(), &mod);
  return 0;
}

LRESULT IGraphicsWinMessages::OnDoubleClick(IGraphicsWin& g, Window& w, const Msg& m)
{
  // Windows tells double clicks itself (CS_DBLCLKS), by its own time and distance.
  if (EntryTookIt(g, w)) return 0;
  // No capture is taken here, unlike for a single press, so moves after a double click do not
  // count as drags.
  IMouseMod mod = m.ButtonMod(WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK);
  g.OnMouseDblClick(m.X(), m.Y(), &mod);
  return 0;
}

LRESULT IGraphicsWinMessages::OnMouseMove(IGraphicsWin& g, Window& w, const Msg& m)
{
  // Drags only: the button held since a press on the editor, no entry open.
  if (!w.mEdit && GetCapture() == m.hWnd && (m.wParam & (MK_LBUTTON | MK_RBUTTON)))
  {
    IMouseMod mod = ModFromKeys(m.wParam);
    g.OnMouseDrag(m.X(), m.Y(), &mod);
  }
  return 0;
}

LRESULT IGraphicsWinMessages::OnWheel(IGraphicsWin& g, Window& w, const Msg& m)
{
  if (EntryTookIt(g, w)) return 0;
  POINT at = {m.X(), m.Y()};  // screen coordinates for this message
  ScreenToClient(m.hWnd, &at);
  IMouseMod mod = ModFromKeys(GET_KEYSTATE_WPARAM(m.wParam));
  // A delta of 240 gives 2 steps and -120 gives -1; the sign carries the direction.
  const int steps = GET_WHEEL_DELTA_WPARAM(m.wParam) / WHEEL_DELTA;
  g.OnMouseWheel(at.x, at.y, &mod, steps);
  return 0;
}

LRESULT IGraphicsWinMessages::OnEntryColours(Window& w, const Msg& m)
{
  // The control asks its parent for colours. Only the open value entry gets ours.
  if (!w.mEdit || reinterpret_cast<HWND>(m.lParam) != w.mEdit) return m.Default();
  HDC dc = reinterpret_cast<HDC>(m.wParam);
  SetTextColor(dc, w.mEditFG);
  SetBkColor(dc, w.mEditBG);
  // The brush fills the area around the text, while the background colour set above lies directly
  // behind the characters. Windows does not free the brush, so it has to live as long as the
  // entry.
  return reinterpret_cast<LRESULT>(w.mEditBrush);
}

LRESULT IGraphicsWinMessages::OnEntryLostFocus(IGraphicsWin& g, Window& w, const Msg& m)
{
  // The message was posted, so the entry may have changed since: one from entry 3 that arrives
  // while entry 4 is open is ignored.
  if (w.mEdit && static_cast<unsigned>(m.wParam) == w.mEditSerial) g.CloseNativeTextEntry(false);
  return 0;
}

LRESULT IGraphicsWinMessages::OnDestroy(Window& w, const Msg& m)
{
  // Also runs when the host destroys its window without calling CloseWindow.
  KillTimer(m.hWnd, IGraphicsWin::kTimerID);
  if (w.mEdit)
  {
    // Gone with the host's window: the entry goes unapplied.
    SetWindowLongPtrW(w.mEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w.mEditDefProc));
    // The control is only forgotten here; Windows destroys it as a child right after this message.
    w.mEdit = nullptr;
    w.mEditControl = nullptr;
    w.mEditParam = nullptr;
    if (w.mEditFont) DeleteObject(w.mEditFont);
    if (w.mEditBrush) DeleteObject(w.mEditBrush);
    w.mEditFont = nullptr;
    w.mEditBrush = nullptr;
  }
  return 0;
}

LRESULT IGraphicsWinMessages::OnNcDestroy(Window& w, const Msg& m)
{
  // The window's last message. With the link to the object gone, nothing later can reach it
  // through this handle.
  SetWindowLongPtrW(m.hWnd, GWLP_USERDATA, 0);
  // WindowIsOpen is false from here on and PresentArea does nothing, though the record still waits
  // for CloseWindow.
  w.mWnd = nullptr;
  return m.Default();
}

LRESULT CALLBACK IGraphicsWinProcs::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  const Msg m = {hWnd, msg, wParam, lParam};
  if (msg == WM_NCCREATE)
  {
    const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // The creation parameter is the object itself, passed by OpenWindow. Messages before this one
    // find no object and get the default handling.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return m.Default();
  }
  IGraphicsWin* g = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  IGraphicsWin::Window* w = g ? g->mWindow : nullptr;
  // During creation mWnd is still null, and that has to pass or WM_CREATE would not start the
  // timer. Once it is set, only that very window is served.
  if (!g || !w || (w->mWnd && w->mWnd != hWnd)) return m.Default();

  using Messages = IGraphicsWinMessages;
  switch (msg)
  {
    case WM_CREATE: return Messages::OnCreate(*g, m);
    case WM_TIMER: return Messages::OnTimer(*g, m);
    // A nonzero result tells Windows the background is done, which avoids a flash before each
    // paint.
    case WM_ERASEBKGND: return 1;  // the surface covers every pixel
    case WM_PAINT: return Messages::OnPaint(*g, *w, m);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: return Messages::OnButtonDown(*g, *w, m);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: return Messages::OnButtonUp(*g, m);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: return Messages::OnDoubleClick(*g, *w, m);
    case WM_MOUSEMOVE: return Messages::OnMouseMove(*g, *w, m);
    case WM_CAPTURECHANGED: return 0;
    case WM_MOUSEWHEEL: return Messages::OnWheel(*g, *w, m);
    case WM_CTLCOLOREDIT: return Messages::OnEntryColours(*w, m);
    case kMsgEntryLostFocus: return Messages::OnEntryLostFocus(*g, *w, m);
    case WM_DESTROY: return Messages::OnDestroy(*w, m);
    case WM_NCDESTROY: return Messages::OnNcDestroy(*w, m);
    default: return m.Default();
  }
}

LRESULT CALLBACK IGraphicsWinProcs::EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  IGraphicsWin* g = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  IGraphicsWin::Window* w = g ? g->mWindow : nullptr;
  // CloseNativeTextEntry clears mEdit before it destroys the control, so a message arriving in
  // between ends here.
  if (!w || w->mEdit != hWnd) return DefWindowProcW(hWnd, msg, wParam, lParam);
  const WNDPROC def = w->mEditDefProc;

  switch (msg)
  {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN)
      {
        // This destroys the window the message was for, so the code returns at once and does not
        // pass the key on to the control.
        g->CloseNativeTextEntry(true);
        return 0;
      }
      if (wParam == VK_ESCAPE)
      {
        g->CloseNativeTextEntry(false);
        return 0;
      }
      break;

    case WM_CHAR:
    {
      const wchar_t c = static_cast<wchar_t>(wParam);
      if (c == L'\r' || c == L'\n' || c == 27) return 0;                           // handled as keys (no beep)
      // Backspace, then the codes that Ctrl+A, C, V, X and Z produce. They go on to the control
      // whatever the parameter accepts.
      if (c == L'\b' || c == 1 || c == 3 || c == 22 || c == 24 || c == 26) break;  // editing and the clipboard
      // The range is tested before narrowing, because a cut-down code could pass for another
      // character: U+0131 would become 0x31, the digit 1.
      if (c < 128 && std::strchr(w->mEditAccepted, static_cast<char>(c))) break;
      MessageBeep(MB_OK);
      return 0;
    }

    case WM_PASTE:
    {
      // What the clipboard holds, less the characters the entry does not take.
      std::wstring filtered;
      // The data handle stays the clipboard's property: it is locked, read and unlocked, but not
      // freed. Where digits and the point are accepted but letters and spaces are not, "1.5 dB"
      // becomes "1.5".
      if (OpenClipboard(hWnd))
      {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        {
          if (const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(data)))
          {
            for (const wchar_t* p = text; *p; ++p)
              if (*p < 128 && std::strchr(w->mEditAccepted, static_cast<char>(*p))) filtered += *p;
            GlobalUnlock(data);
          }
        }
        CloseClipboard();
      }
      // Replaces the selection as a normal paste would; TRUE lets the user undo it.
      CallWindowProcW(def, hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(filtered.c_str()));
      return 0;
    }

    case WM_GETDLGCODE:
      // Return and Escape reach the entry also inside a host's dialog.
      return CallWindowProcW(def, hWnd, msg, wParam, lParam) | DLGC_WANTALLKEYS;

    case WM_KILLFOCUS:
      // Closed from the editor's queue, not from inside the focus change.
      PostMessageW(GetParent(hWnd), kMsgEntryLostFocus, static_cast<WPARAM>(w->mEditSerial), 0);
      // The control still handles the focus loss itself, for instance to hide its caret.
      break;

    // The wheel message goes to the window with the focus, here the entry, so closing has to be
    // done from this procedure too.
    case WM_MOUSEWHEEL: g->CloseNativeTextEntry(false); return 0;

    default: break;
  }
  return CallWindowProcW(def, hWnd, msg, wParam, lParam);
}

#pragma once
// The editor object of one plug-in instance: owns the controls, draws them into
// a 32-bit surface, greys controls out, tracks which need redrawing and turns
// the platform window's mouse and keys into control calls and host edits.
//
// This class draws offscreen and opens no window; IGraphicsLinux (X11) and
// IGraphicsWin (Win32) add the native child window, one file each.
//
// Threads: [main thread] for everything, where the host runs the editor's
// events and its redraw timer. Drawing and events take no lock of the
// instance; edits take it inside IPlugBase::SetParameterFromGUI. Values and the
// grey-out arrive from the plug-in's main-thread calls (the host's parameter
// calls, a restore, OnParamChangeUI) and only set flags; values that came with
// audio blocks are pulled by the timer tick.

#include "iplug/IControl.h"
#include "iplug/IPlugStructs.h"
#include "wdl/ptrlist.h"

#include <string>

class IPlugBase;
class IParam;
class LICE_IBitmap;
class LICE_MemBitmap;
class LICE_CachedFont;
struct LICE_Rect;

class IGraphics
{
public:
  // A refresh rate of 0 or below means 30 frames a second.
  IGraphics(IPlugBase* plug, int width, int height, int refreshFPS = 0);
  // Closes the window, then deletes the controls from the last to the first.
  // The decoded images stay in the process-wide store.
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IPlugBase* GetPlug() const { return mPlug; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }

  // ---- Native window (none here) -------------------------------------------
  // parent is the host's window in the platform's form. False: no window opened.
  virtual bool OpenWindow(void* parent);
  // Ends what the window had under way (an edit, a value entry), then closes it.
  virtual void CloseWindow();
  virtual bool WindowIsOpen() const { return false; }
  // For a host that runs the editor from its own event loop: a descriptor that
  // turns readable when events wait (-1: none), and the call that handles them.
  virtual int GetEventFD() const { return -1; }
  virtual void HandlePendingEvents() {}
  // One tick of the redraw timer: the controls take the values that came with
  // audio blocks since the last tick (IPlugBase::ShowAudioBlockChanges), then
  // the dirty area is drawn and shown. True when something was drawn.
  bool OnTimerTick();

  // ---- Controls --------------------------------------------------------------
  // The editor owns what is attached; returns the control's index.
  int AttachControl(IControl* control);
  // Loads image id with one frame and puts an opaque bitmap control covering
  // it at index 0.
  void AttachBackground(int id, const char* name);
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  int GetNControls() const { return mControls.GetSize(); }

  // ---- Images ----------------------------------------------------------------
  // Image id from the process-wide store, decoded on the first request of the
  // process. An image that cannot be had gives mData null, W and H 0 (drawn as
  // a plain fill); the decoder has said why on standard error.
  IBitmap LoadIBitmap(int id, const char* name, int nStates = 1, bool framesAreHoriz = false);
  // Deletes every stored image. Runs when the module unloads; only safe while
  // no editor object exists.
  static void FreeImageStore();

  // ---- From the plug-in ------------------------------------------------------
  // Every control bound to paramIdx takes the value (plain values are normalised first).
  void SetParameterFromPlug(int paramIdx, double value, bool normalized);
  void GrayOutControl(int paramIdx, bool gray);
  // Every control dirty, nothing sent to the plug-in.
  void SetAllControlsDirty();
  // Sizes the drawing surface to the editor.
  virtual void PrepDraw();

  // ---- Drawing ---------------------------------------------------------------
  // True when something needs redrawing; *rect gets the union of the dirty
  // controls' rectangles (and of a value entry that changed or closed).
  bool IsDirty(IRECT* rect);
  // Draws every control that is not hidden and meets *rect, in list order,
  // then the value entry; clipped to *rect. Ends with the controls clean.
  void Draw(IRECT* rect);
  // Frame (from 1) of bitmap into rect, blended as blend says, clipped to the
  // area being drawn. A bitmap without image data is drawn as a plain fill.
  bool DrawBitmap(IBitmap* bitmap, IRECT* rect, int frame, const IChannelBlend* blend);
  // Draws str in the style, hanging from the top of rect, aligned across it.
  // With measure, draws nothing and sets rect's right and bottom to the text's
  // size. True for an empty text; false when no font can be made.
  bool DrawIText(IText* text, char* str, IRECT* rect, bool measure = false);
  bool FillIRect(const IColor* color, IRECT* rect, const IChannelBlend* blend = nullptr);
  LICE_IBitmap* GetDrawBitmap() const;

  // ---- Mouse and keys, editor coordinates --------------------------------------
  void OnMouseDown(int x, int y, IMouseMod* mod);
  void OnMouseUp(int x, int y, IMouseMod* mod);
  void OnMouseDrag(int x, int y, IMouseMod* mod);
  void OnMouseDblClick(int x, int y, IMouseMod* mod);
  void OnMouseWheel(int x, int y, IMouseMod* mod, int steps);
  bool OnKeyDown(int x, int y, int key);
  // The control that takes the mouse at (x, y): the last attached first,
  // hidden and greyed-out controls passed over. -1 for none.
  int GetMouseControlIdx(int x, int y) const;
  int GetCapturedControlIdx() const { return mMouseCapture; }
  // The parameter whose host edit a press has begun and its release will end; -1 for none.
  int GetOpenEditParamIdx() const { return mEditParamIdx; }

  // Which presses make a double click, for a window whose system does not say
  // (X11; Win32 does): the second left press within kTimeMs and kDistancePx
  // (each direction) of the first. A third press starts anew, and a press of
  // another button forgets the first. One per window.
  class DoubleClickRule
  {
  public:
    static constexpr unsigned long kTimeMs = 400;
    static constexpr int kDistancePx = 4;
    // A press at timeMs (the window system's clock, wrapping) of the left
    // button, or of another with left false: true for the second of a double click.
    bool IsSecondPress(bool left, unsigned long timeMs, int x, int y);

  private:
    bool mHavePress = false;
    unsigned long mTimeMs = 0;
    int mX = 0, mY = 0;
  };

  // ---- Value prompt --------------------------------------------------------------
  // A popup of display texts for enumerations and on/off parameters with
  // display texts; a text entry for every other kind. One prompt at a time.
  void PromptUserInput(IControl* control, IParam* param, IRECT* textRect);
  // Opens a text entry over rect (one pixel wider and taller) holding str. This
  // base draws the entry itself into the surface and takes its keys through
  // OnTextEntryChar / OnTextEntryKey. A platform that puts a native entry
  // there overrides this and TextEntryIsOpen, and applies the text with
  // SetFromStringAfterPrompt.
  virtual void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str, IParam* param);
  // The popup of display texts: the index chosen, or -1. No popup here.
  virtual int PopupParamMenu(IParam* param, IRECT* rect);
  // Applies an entered text: the number at its start (0 without one), clamped
  // and normalised; sent as an edit of its own when it differs from the control's value.
  void SetFromStringAfterPrompt(IControl* control, IParam* param, const char* txt);
  // The characters a text entry lets through for param: the number SetFromStringAfterPrompt
  // reads, with a point only where the parameter has fractions. Every entry, drawn or native.
  static const char* TextEntryCharacters(const IParam* param);

  enum ETextEntryKey
  {
    kKeyReturn,
    kKeyEscape,
    kKeyBackspace,
    kKeyDelete,
    kKeyLeft,
    kKeyRight,
    kKeyHome,
    kKeyEnd,
  };
  virtual bool TextEntryIsOpen() const { return mTextEntry != nullptr; }
  const char* GetTextEntryText() const;
  IRECT GetTextEntryRECT() const;
  IControl* GetTextEntryControl() const;
  // A typed character: false when the entry is closed, the character is not
  // accepted for the parameter or the entry is full.
  bool OnTextEntryChar(char c);
  // Return applies, Escape closes without a change; the others edit.
  bool OnTextEntryKey(int key);
  // Closes an open entry, applying its text or not.
  void CloseTextEntry(bool apply);

protected:
  // The image's bytes decoded, or null. The base finds "name"'s base name among
  // the bundle's resources (see GetResourceFolder); only ".png" names.
  virtual LICE_IBitmap* OSLoadBitmap(int id, const char* name);
  // The one rule for which names are images: ending in ".png", any case.
  static bool HasPNGExtension(const char* name);
  // The folder the images are read from, ending in a separator; empty for
  // none. The base: the module folder's sibling "Resources".
  virtual std::string GetResourceFolder() const;
  // Puts area of the surface on the screen; the window's business.
  virtual void PresentArea(const IRECT&) {}
  // Marks an area for redrawing that no control's flag covers.
  void SetAreaDirty(const IRECT& rect) { mExtraDirty = mExtraDirty.Union(rect); }

  IPlugBase* mPlug;
  int mWidth, mHeight, mFPS;
  WDL_PtrList<IControl> mControls;

private:
  struct TextEntry;

  void BeginEdit(int paramIdx);
  void EndOpenEdit();
  // Sends the edits a control's change makes outside a press, in a
  // begin/end pair of their own unless the press under way edits that parameter.
  template <class Change>
  void EditOutsidePress(int paramIdx, Change change);
  void DrawTextEntry();
  LICE_Rect DrawClip() const;
  LICE_CachedFont* FontFor(IText* text);

  LICE_MemBitmap* mDrawBitmap;
  IRECT mDrawRECT;  // the clip of the drawing under way
  IRECT mExtraDirty;
  WDL_PtrList<LICE_CachedFont> mFonts;  // the fonts of the text styles, made at first drawing
  int mMouseCapture = -1;
  int mMouseX = 0, mMouseY = 0;
  int mEditParamIdx = -1;
  TextEntry* mTextEntry = nullptr;
};

#pragma once
// The editor object on Windows: a Win32 child window "IPlug" of the class
// "IPlugWndClass" inside the host's window, showing the editor's surface and
// feeding its mouse to the dispatch. The window runs on the host's message
// loop: its own timer (id 2, every 1000 / FPS ms) redraws what is dirty.
// [main thread] All of it.
//
// The images come from the module's resources of type "PNG", by number.
// The value entry is a native EDIT control over the text strip: Return
// applies it, Escape, a press elsewhere in the editor, the wheel or the loss
// of the keyboard focus close it unchanged.
//
// Win32 types stay out of this header (no <windows.h> macros for the files
// that include it): windows, instances and fonts are passed as void*.

#include "iplug/IGraphics.h"

class IGraphicsWin : public IGraphics
{
public:
  IGraphicsWin(IPlugBase* plug, int width, int height, int refreshFPS = 0);
  ~IGraphicsWin() override;

  // The module whose resources hold the images (an HINSTANCE); MakeGraphics
  // gives it the framework's module instance handle.
  void SetHInstance(void* instance) { mHInstance = instance; }
  void* GetHInstance() const { return mHInstance; }

  // parent: the host's HWND. Opens a visible child window of the editor's size
  // at (0, 0) of it, which takes the keyboard focus, closing any open one first.
  bool OpenWindow(void* parent) override;
  void CloseWindow() override;
  bool WindowIsOpen() const override;

  // The editor's HWND and that of its value entry; null while closed.
  void* GetWindow() const;
  void* GetTextEntryWindow() const;

  // A native EDIT over rect (one pixel wider and taller) holding str, in the
  // style's font at its size and its entry colours; at most the control's
  // entry length of the characters the parameter's kind accepts. Without an
  // open window, the framework's entry drawn into the surface.
  void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str, IParam* param) override;
  bool TextEntryIsOpen() const override;
  // A popup menu of the parameter's display texts under rect; the index chosen, or -1.
  int PopupParamMenu(IParam* param, IRECT* rect) override;

  // The redraw timer's id on the editor's window.
  static constexpr unsigned kTimerID = 2;
  // Windows registered with the editor's class in this process (the class
  // exists while this is above zero).
  static int GetOpenWindowCount();

protected:
  // Resource id of type "PNG" in the module: fewer than 8 bytes give no image,
  // otherwise its bytes are decoded. Only names ending in ".png" (any case).
  LICE_IBitmap* OSLoadBitmap(int id, const char* name) override;
  void PresentArea(const IRECT& area) override;

private:
  struct Window;
  friend struct IGraphicsWinProcs;
  friend struct IGraphicsWinMessages;

  // Closes the value entry; with apply, its text is then applied.
  void CloseNativeTextEntry(bool apply);

  Window* mWindow = nullptr;
  void* mHInstance = nullptr;
};

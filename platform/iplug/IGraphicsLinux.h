#pragma once
// The editor object on Linux: an X11 child window inside the host's window,
// showing the editor's surface and feeding its mouse and keys to the dispatch.
//
// The window has an X connection of its own. Hosts run it from their event
// loop: they watch GetEventFD() and call HandlePendingEvents() when it turns
// readable, and call OnTimerTick() 30 times a second (the VST 3 view does both
// through the host's run loop). [main thread] All of it.
//
// The value entry is the editor's own, drawn into the surface: Return applies
// it, Escape closes it unchanged, and a press elsewhere in the editor, the
// wheel or the loss of the keyboard focus close it unchanged.

#include "iplug/IGraphics.h"

class IGraphicsLinux : public IGraphics
{
public:
  IGraphicsLinux(IPlugBase* plug, int width, int height, int refreshFPS = 0);
  ~IGraphicsLinux() override;

  // parent: the host's X11 window id, carried in the pointer. Opens a child
  // window of the editor's size at (0, 0) of it, closing any open one first.
  bool OpenWindow(void* parent) override;
  void CloseWindow() override;
  bool WindowIsOpen() const override;
  int GetEventFD() const override;
  void HandlePendingEvents() override;

  // The editor's X11 window id; 0 while closed.
  unsigned long GetWindowID() const;

protected:
  void PresentArea(const IRECT& area) override;
  // The base's folder; without a known module folder, the one this code was loaded from.
  std::string GetResourceFolder() const override;

private:
  struct Window;
  friend struct IGraphicsLinuxEvents;
  Window* mWindow = nullptr;
};

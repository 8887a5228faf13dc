#pragma once
// The VST 3 editor view: what the host gets from createView("editor"). It
// opens and closes the plug-in's editor window inside the host's parent and,
// on Linux, runs that window from the host's run loop (the frame's
// Linux::IRunLoop): an event handler on the window's X connection and a redraw
// timer every 33 ms.
//
// The view holds a reference to the plug-in and stays in its list of views
// until it is destroyed. The editor object, its controls and their values
// belong to the plug-in and outlive every view; attaching again opens a new
// window. [main thread] Every call.

#include "vst3/abi/vst3view.h"

#include <atomic>

class IPlugVST3;

class IPlugVST3View final : public Steinberg::IPlugView,
                            public Steinberg::Linux::IEventHandler,
                            public Steinberg::Linux::ITimerHandler
{
public:
  static constexpr Steinberg::Linux::TimerInterval kTimerMs = 33;  // 1000 / 30, truncated

  // Starts with one reference, the caller's.
  explicit IPlugVST3View(IPlugVST3* plug);

  // ---- FUnknown ------------------------------------------------------------
  // IPlugView always; the two handlers where the host runs the window from its run loop.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // ---- IPlugView -----------------------------------------------------------
  // The platform's one window type ("X11EmbedWindowID" on Linux, "HWND" on Windows).
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  // Opens the window for a supported type (none for another); then OnGUIOpen runs, and the answer is ok.
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  // OnGUIClose, then the window closes and the run loop lets go of the view.
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onWheel(float distance) override;
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                        Steinberg::int16 modifiers) override;
  // (0, 0, width, height) of the editor.
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  // Stored; the editor keeps its size.
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override;
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // ---- Linux run loop ------------------------------------------------------
  void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;
  void PLUGIN_API onTimer() override;

  const Steinberg::ViewRect& GetStoredSize() const { return mSize; }
  bool IsAttached() const { return mAttached; }

private:
  ~IPlugVST3View();
  IPlugVST3View(const IPlugVST3View&) = delete;
  IPlugVST3View& operator=(const IPlugVST3View&) = delete;

  void Detach();
  // Registers the window's descriptor and the redraw timer with the frame's run loop, or unregisters them.
  void JoinRunLoop();
  void LeaveRunLoop();

  std::atomic<Steinberg::uint32> mRefs{1};
  IPlugVST3* mPlug;
  Steinberg::IPlugFrame* mFrame = nullptr;
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;  // while attached, when the frame offers one
  bool mEventHandlerRegistered = false, mTimerRegistered = false;
  bool mAttached = false;
  Steinberg::ViewRect mSize;
};

#pragma once
// The editor view, the host's frame around it and the Linux run loop the
// frame provides. [main thread]

#include "vst3/abi/vst3base.h"

namespace Steinberg
{
struct ViewRect
{
  int32 left = 0;
  int32 top = 0;
  int32 right = 0;
  int32 bottom = 0;

  ViewRect() = default;
  ViewRect(int32 l, int32 t, int32 r, int32 b) : left(l), top(t), right(r), bottom(b) {}

  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};

// The `type` argument of IPlugView::attached; `parent` is of that kind.
constexpr FIDString kPlatformTypeHWND = "HWND";
constexpr FIDString kPlatformTypeHIView = "HIView";
constexpr FIDString kPlatformTypeNSView = "NSView";
constexpr FIDString kPlatformTypeUIView = "UIView";
constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

class IPlugView : public FUnknown
{
public:
  virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;
  virtual tresult PLUGIN_API removed() = 0;
  virtual tresult PLUGIN_API onWheel(float distance) = 0;
  // kResultTrue only for keys really handled.
  virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;
  // The one place where the platform view changes its size.
  virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;
  virtual tresult PLUGIN_API onFocus(TBool state) = 0;
  virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;
  virtual tresult PLUGIN_API canResize() = 0;
  virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;

  TV_VST3_IID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

class IPlugFrame : public FUnknown
{
public:
  virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;

  TV_VST3_IID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

class IPlugViewContentScaleSupport : public FUnknown
{
public:
  typedef float ScaleFactor;

  virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0;

  TV_VST3_IID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

// Only Linux hosts offer these; declaring them everywhere costs nothing.
namespace Linux
{
typedef int FileDescriptor;
typedef uint64 TimerInterval;  // milliseconds

class IEventHandler : public FUnknown
{
public:
  // The descriptor became readable.
  virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0;

  TV_VST3_IID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

class ITimerHandler : public FUnknown
{
public:
  virtual void PLUGIN_API onTimer() = 0;

  TV_VST3_IID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

// Asked of the host's IPlugFrame with queryInterface.
class IRunLoop : public FUnknown
{
public:
  virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;

  TV_VST3_IID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};
}  // namespace Linux

static_assert(sizeof(ViewRect) == 16 && offsetof(ViewRect, bottom) == 12, "ViewRect layout");
}  // namespace Steinberg

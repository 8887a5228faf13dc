#include "iplug/IPlugVST3View.h"

#include "iplug/IGraphics.h"
#include "iplug/IPlugVST3.h"

#include <cstring>

using namespace Steinberg;

namespace
{
// The one parent type whose window this build can open.
#if defined(_WIN32)
constexpr FIDString kWindowType = kPlatformTypeHWND;
#else
constexpr FIDString kWindowType = kPlatformTypeX11EmbedWindowID;
#endif

bool IsWindowType(FIDString type) { return type && std::strcmp(type, kWindowType) == 0; }
}  // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3* plug) : mPlug(plug)
{
  mPlug->addRef();
  mPlug->AddView(static_cast<IPlugView*>(this));
}

IPlugVST3View::~IPlugVST3View()
{
  Detach();
  if (mFrame) mFrame->release();
  mPlug->RemoveView(static_cast<IPlugView*>(this));
  mPlug->release();
}

tresult PLUGIN_API IPlugVST3View::queryInterface(const TUID iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugView::iid))
    *obj = static_cast<IPlugView*>(this);
  else if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid))
    *obj = static_cast<Linux::IEventHandler*>(this);
  else if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid))
    *obj = static_cast<Linux::ITimerHandler*>(this);
  else
  {
    *obj = nullptr;
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API IPlugVST3View::addRef() { return ++mRefs; }

uint32 PLUGIN_API IPlugVST3View::release()
{
  const uint32 refs = --mRefs;
  if (refs == 0) delete this;
  return refs;
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type)
{
  if (!mPlug->GetGUI()) return kResultFalse;
  return IsWindowType(type) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type)
{
  IGraphics* graphics = mPlug->GetGUI();
  if (!graphics) return kResultFalse;
  Detach();  // attached twice: the first window goes
  mAttached = true;
  if (IsWindowType(type) && parent && graphics->OpenWindow(parent)) JoinRunLoop();
  mPlug->OnGUIOpen();
  return kResultOk;
}

void IPlugVST3View::JoinRunLoop()
{
  // A Linux host runs the window from its run loop, which it offers on its frame.
  IGraphics* graphics = mPlug->GetGUI();
  const int fd = graphics ? graphics->GetEventFD() : -1;
  if (mRunLoop || fd < 0 || !mFrame) return;
  if (mFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&mRunLoop)) != kResultOk || !mRunLoop)
  {
    mRunLoop = nullptr;
    return;
  }
  mEventHandlerRegistered = mRunLoop->registerEventHandler(static_cast<Linux::IEventHandler*>(this), fd) == kResultOk;
  mTimerRegistered = mRunLoop->registerTimer(static_cast<Linux::ITimerHandler*>(this), kTimerMs) == kResultOk;
}

void IPlugVST3View::LeaveRunLoop()
{
  if (!mRunLoop) return;
  if (mEventHandlerRegistered) mRunLoop->unregisterEventHandler(static_cast<Linux::IEventHandler*>(this));
  if (mTimerRegistered) mRunLoop->unregisterTimer(static_cast<Linux::ITimerHandler*>(this));
  mEventHandlerRegistered = mTimerRegistered = false;
  mRunLoop->release();
  mRunLoop = nullptr;
}

tresult PLUGIN_API IPlugVST3View::removed()
{
  Detach();
  return kResultOk;
}

void IPlugVST3View::Detach()
{
  if (!mAttached) return;
  mAttached = false;
  mPlug->OnGUIClose();
  LeaveRunLoop();
  if (IGraphics* graphics = mPlug->GetGUI()) graphics->CloseWindow();
}

tresult PLUGIN_API IPlugVST3View::onWheel(float) { return kResultFalse; }

tresult PLUGIN_API IPlugVST3View::onKeyDown(char16, int16, int16) { return kResultFalse; }

tresult PLUGIN_API IPlugVST3View::onKeyUp(char16, int16, int16) { return kResultFalse; }

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size)
{
  IGraphics* graphics = mPlug->GetGUI();
  if (!graphics) return kResultFalse;
  if (!size) return kInvalidArgument;
  *size = ViewRect(0, 0, graphics->Width(), graphics->Height());
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize)
{
  if (!newSize) return kInvalidArgument;
  mSize = *newSize;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onFocus(TBool) { return kResultFalse; }

tresult PLUGIN_API IPlugVST3View::setFrame(IPlugFrame* frame)
{
  // The run loop belongs to the frame: a new frame (or none) means leaving the old one.
  LeaveRunLoop();
  if (frame) frame->addRef();
  if (mFrame) mFrame->release();
  mFrame = frame;
  if (mAttached) JoinRunLoop();  // a frame that came after the window
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::canResize() { return kResultFalse; }

tresult PLUGIN_API IPlugVST3View::checkSizeConstraint(ViewRect*) { return kResultFalse; }

void PLUGIN_API IPlugVST3View::onFDIsSet(Linux::FileDescriptor)
{
  if (IGraphics* graphics = mPlug->GetGUI()) graphics->HandlePendingEvents();
}

void PLUGIN_API IPlugVST3View::onTimer()
{
  IGraphics* graphics = mPlug->GetGUI();
  if (!graphics) return;
  // Events the window's connection has already read off its descriptor (while
  // drawing, say) leave it quiet: take them here too.
  graphics->HandlePendingEvents();
  graphics->OnTimerTick();
}

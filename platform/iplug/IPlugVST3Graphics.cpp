// The editor object for a plug-in of the VST 3 adapter. The native windows
// know IGraphics and IPlugBase only; choosing one and handing it what the
// module knows is done here.

#include "iplug/IPlugVST3.h"

#if defined(_WIN32)
#include "iplug/IGraphicsWin.h"
#include "iplug/IPlugModule.h"
#else
#include "iplug/IGraphicsLinux.h"
#endif

IGraphics* MakeGraphics(IPlugVST3* plug, int width, int height, int refreshFPS)
{
#if defined(_WIN32)
  IGraphicsWin* graphics = new IGraphicsWin(plug, width, height, refreshFPS);
  graphics->SetHInstance(IPlugGetModuleHandle());
  return graphics;
#else
  return new IGraphicsLinux(plug, width, height, refreshFPS);
#endif
}

// The module's face towards a host: entry points, the factory and the one
// audio-effect class. [main thread] Hosts call all of this from one thread;
// only the reference counts may change from others.

#include "crossover/TalvorVeskar.h"
#include "crossover/TalvorVeskarIds.h"
#include "iplug/IPlugModule.h"
#include "vst3/vst3factory.h"
#include "wdl/fpstate.h"
#include "wdl/mutex.h"

#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <string>
#include <vector>
#endif

using namespace Steinberg;
namespace ids = TalvorVeskarIds;

namespace
{
#if defined(_WIN32)
HINSTANCE gDllInstance = nullptr;
#endif

bool InitModule()
{
#if defined(_WIN32)
  IPlugSetModuleHandle(gDllInstance);
#endif
  return true;
}

bool DeinitModule() { return true; }

// Every plug-in object comes into being here; constructions never overlap.
IPlugVST3* MakePlug()
{
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  WDL_FPStateGuard fpState;  // the constructor designs the filters
  try
  {
    return new TalvorVeskar(IPlugInstanceInfo());
  }
  catch (...)
  {
    return nullptr;  // the factory answers no interface; nothing crosses the boundary
  }
}

FUnknown* createInstance(void* /*context*/)
{
  IPlugVST3* plug = MakePlug();
  return plug ? static_cast<Vst::IAudioProcessor*>(plug) : nullptr;
}
}  // namespace

extern "C" TV_VST3_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory()
{
  if (gPluginFactory)
  {
    gPluginFactory->addRef();
    return gPluginFactory;
  }

  static PFactoryInfo factoryInfo("Talvor", "www.talvor.audio", "support@talvor.audio", PFactoryInfo::kUnicode);
  gPluginFactory = new (std::nothrow) CPluginFactory(factoryInfo);
  if (!gPluginFactory) return nullptr;

  static const PClassInfo2 componentClass(
    FUID::fromWords(ids::kClassIdWord1, ids::kClassIdWord2, ids::kClassIdWord3, ids::kClassIdWord4).bytes(),
    PClassInfo::kManyInstances, Vst::kVstAudioEffectClass, "TalvorVeskar", Vst::kSimpleModeSupported, "Fx|EQ", nullptr,
    ids::kVersion, "VST 3.5.2");
  gPluginFactory->registerClass(&componentClass, createInstance, nullptr);
  return gPluginFactory;
}

#if defined(_WIN32)

extern "C" TV_VST3_EXPORT bool InitDll() { return InitModule(); }
extern "C" TV_VST3_EXPORT bool ExitDll() { return DeinitModule(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH)
  {
    gDllInstance = instance;
    wchar_t path[MAX_PATH];
    DWORD len = GetModuleFileNameW(instance, path, MAX_PATH);
    if (len > 0 && len < MAX_PATH)
    {
      // The folder, up to and including the last backslash.
      while (len > 0 && path[len - 1] != L'\\') --len;
      path[len] = L'\0';
      char folder[MAX_PATH * 3];
      if (WideCharToMultiByte(CP_UTF8, 0, path, -1, folder, sizeof(folder), nullptr, nullptr) > 0)
        IPlugSetModuleFolder(folder);
    }
  }
  return TRUE;
}

#else

namespace
{
// Like a bundle on macOS, the module holds a reference to itself per entry
// and lets go of all of them at the last exit.
int gModuleEntries = 0;
std::vector<void*> gHeldHandles;
}  // namespace

extern "C" TV_VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
  if (sharedLibraryHandle)
  {
    ++gModuleEntries;
    Dl_info info;
    void* held = nullptr;
    if (dladdr(reinterpret_cast<void*>(&ModuleEntry), &info) && info.dli_fname)
    {
      held = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
      if (gHeldHandles.empty() && !IPlugGetModuleHandle())
      {
        IPlugSetModuleHandle(sharedLibraryHandle);
        std::string folder(info.dli_fname);
        folder.erase(folder.find_last_of('/') + 1);
        IPlugSetModuleFolder(folder.c_str());
      }
    }
    if (held) gHeldHandles.push_back(held);
  }
  return InitModule();
}

extern "C" TV_VST3_EXPORT bool ModuleExit()
{
  DeinitModule();
  if (gModuleEntries > 0 && --gModuleEntries == 0)
  {
    for (void* handle : gHeldHandles) dlclose(handle);
    gHeldHandles.clear();
  }
  return true;
}

#endif

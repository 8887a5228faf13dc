#pragma once
// Loads the built module the way a host does: dlopen, the exported entry
// points, and interface pointers from there on. Nothing of the plug-in's own
// code is linked into the tests that use this.

#include "vst3/abi/vst3factory.h"

#include <dlfcn.h>

#include <string>

class HostModule
{
public:
  using GetFactoryProc = Steinberg::IPluginFactory* (*)();
  using EntryProc = bool (*)(void*);
  using ExitProc = bool (*)();

  explicit HostModule(const char* path = TV_MODULE_PATH) : mPath(path)
  {
    mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) return;
    getFactory = reinterpret_cast<GetFactoryProc>(dlsym(mHandle, "GetPluginFactory"));
    entry = reinterpret_cast<EntryProc>(dlsym(mHandle, "ModuleEntry"));
    exit = reinterpret_cast<ExitProc>(dlsym(mHandle, "ModuleExit"));
  }
  ~HostModule() { Close(); }
  HostModule(const HostModule&) = delete;
  HostModule& operator=(const HostModule&) = delete;

  void Close()
  {
    if (mHandle) dlclose(mHandle);
    mHandle = nullptr;
  }
  bool IsLoaded() const
  {
    void* probe = dlopen(mPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (probe) dlclose(probe);
    return probe != nullptr;
  }
  void* Handle() const { return mHandle; }

  GetFactoryProc getFactory = nullptr;
  EntryProc entry = nullptr;
  ExitProc exit = nullptr;

private:
  std::string mPath;
  void* mHandle = nullptr;
};

// The class id in the Linux build's plain layout.
inline const Steinberg::int8* PluginClassId()
{
  static const Steinberg::FUID id = Steinberg::FUID::fromWords(0xF2AEE70D, 0x00DE4F4E, 0x546C7672, 0x5476566B);
  return id.bytes();
}

#include "iplug/IPlugModule.h"

#include "wdl/wdlstring.h"

namespace
{
void* gModuleHandle = nullptr;

WDL_String& ModuleFolder()
{
  static WDL_String folder;
  return folder;
}
}  // namespace

void* IPlugGetModuleHandle() { return gModuleHandle; }
void IPlugSetModuleHandle(void* handle) { gModuleHandle = handle; }
const char* IPlugGetModuleFolder() { return ModuleFolder().Get(); }
void IPlugSetModuleFolder(const char* folder) { ModuleFolder().Set(folder); }

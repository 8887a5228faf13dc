#pragma once
// The loaded module as the framework knows it: the handle the entry point
// stored and the folder the module was loaded from (editor images are found
// relative to it). [main thread] Set while loading, read by editor objects.

// The module instance handle: an HINSTANCE on Windows, the dlopen handle on Linux.
void* IPlugGetModuleHandle();
void IPlugSetModuleHandle(void* handle);

// The module's folder, ending in its path separator; empty until known.
const char* IPlugGetModuleFolder();
void IPlugSetModuleFolder(const char* folder);

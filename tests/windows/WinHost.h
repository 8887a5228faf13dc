#pragma once
// A Windows host in miniature: loads the built module with LoadLibrary, finds
// its entry points by their plain names, and holds instances through the
// interface pointers the factory gives. Nothing of the plug-in's code is
// linked in; the host-side objects (streams, handler, host application, the
// process-data builder) are the Linux host tests' own, from tests/common.

#include "../common/HostObjects.h"
#include "../common/ProcessBlock.h"
#include "vst3/abi/vst3factory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace winhost
{
using namespace Steinberg;
using host::HostApplication;
using host::MemoryStream;
using host::RecordingHandler;

// The module under test: the copy placed for hosts, x64/ or x86/TalvorVeskar.vst3.
inline std::wstring ModulePath()
{
  const char* path = TV_MODULE_PATH;
  const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, &wide[0], n);
  wide.resize(wide.size() - 1);
  return wide;
}

// The result codes as the COM-compatible interface defines them, spelled out
// here rather than taken from the plug-in's headers.
constexpr uint32_t kComOk = 0x00000000, kComFalse = 0x00000001, kComNoInterface = 0x80004002,
                   kComInvalidArgument = 0x80070057, kComNotImplemented = 0x80004001;
inline uint32_t Code(tresult r) { return static_cast<uint32_t>(r); }

// The class id in the Windows (COM) byte layout.
constexpr uint8_t kClassIdCom[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                     0x54, 0x6C, 0x76, 0x72, 0x54, 0x76, 0x56, 0x6B};
// The same words in the plain layout of the macOS and Linux builds.
constexpr uint8_t kClassIdPlain[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                       0x54, 0x6C, 0x76, 0x72, 0x54, 0x76, 0x56, 0x6B};

class Module
{
public:
  using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();
  using EntryProc = bool (*)();

  Module()
  {
    mHandle = LoadLibraryW(ModulePath().c_str());
    if (!mHandle) return;
    getFactory = reinterpret_cast<GetFactoryProc>(reinterpret_cast<void*>(GetProcAddress(mHandle, "GetPluginFactory")));
    initDll = reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(mHandle, "InitDll")));
    exitDll = reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(mHandle, "ExitDll")));
  }
  ~Module()
  {
    if (mHandle) FreeLibrary(mHandle);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  HMODULE Handle() const { return mHandle; }

  GetFactoryProc getFactory = nullptr;
  EntryProc initDll = nullptr;
  EntryProc exitDll = nullptr;

private:
  HMODULE mHandle = nullptr;
};

// One instance as a host holds it, from InitDll to ExitDll.
struct Instance
{
  Instance()
  {
    EXPECT_NE(module.Handle(), nullptr) << "LoadLibrary failed: " << GetLastError();
    if (!module.Handle() || !module.initDll || !module.getFactory) return;
    EXPECT_TRUE(module.initDll());
    factory = module.getFactory();
    if (!factory) return;
    void* obj = nullptr;
    EXPECT_EQ(Code(factory->createInstance(reinterpret_cast<const char*>(kClassIdCom), Vst::IComponent::iid, &obj)),
              kComOk);
    component = static_cast<Vst::IComponent*>(obj);
    if (!component) return;
    component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller));
  }
  ~Instance()
  {
    if (controller) controller->release();
    if (processor) processor->release();
    if (component)
    {
      EXPECT_EQ(component->release(), 0u);
    }
    if (factory) factory->release();
    if (module.exitDll)
    {
      EXPECT_TRUE(module.exitDll());
    }
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool Ok() const { return component && processor && controller; }

  // initialize, every bus active, set up (stereo in, four stereo pairs out) and active.
  void Start(double sampleRate, int maxBlock, int32 sampleSize)
  {
    ASSERT_EQ(Code(component->initialize(&app)), kComOk);
    ASSERT_EQ(Code(controller->setComponentHandler(&handler)), kComOk);
    for (int32 b = 0; b < component->getBusCount(Vst::kAudio, Vst::kOutput); ++b)
      component->activateBus(Vst::kAudio, Vst::kOutput, b, true);
    component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    Vst::ProcessSetup setup{Vst::kRealtime, sampleSize, maxBlock, sampleRate};
    ASSERT_EQ(Code(processor->setupProcessing(setup)), kComOk);
    ASSERT_EQ(Code(component->setActive(true)), kComOk);
  }
  void Stop()
  {
    component->setActive(false);
    controller->setComponentHandler(nullptr);
    component->terminate();
  }

  template <class Sample>
  using Block = host::ProcessBlock<Sample>;

  template <class Sample>
  void Run(Block<Sample>& block)
  {
    ASSERT_EQ(Code(processor->process(block.data)), kComOk);
  }

  Module module;
  IPluginFactory* factory = nullptr;
  Vst::IComponent* component = nullptr;
  Vst::IAudioProcessor* processor = nullptr;
  Vst::IEditController* controller = nullptr;
  HostApplication app;
  RecordingHandler handler;
};
}  // namespace winhost

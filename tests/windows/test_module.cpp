// The module as a Windows host meets it: its exports and imports, the entry
// points, the factory with the COM byte layout and result codes, and the
// images among its resources.

#include "WinHost.h"

#include "vst3/abi/vst3processor.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>

using namespace Steinberg;
using namespace winhost;

namespace
{
// The loaded image's own tables, read from memory as the loader laid it out.
struct PEImage
{
  explicit PEImage(HMODULE module) : base(reinterpret_cast<const uint8_t*>(module))
  {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  }
  const IMAGE_DATA_DIRECTORY& Dir(int i) const { return nt->OptionalHeader.DataDirectory[i]; }
  template <class T>
  const T* At(DWORD rva) const
  {
    return reinterpret_cast<const T*>(base + rva);
  }

  std::set<std::string> ExportNames() const
  {
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY& d = Dir(IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (!d.VirtualAddress) return names;
    const auto* exp = At<IMAGE_EXPORT_DIRECTORY>(d.VirtualAddress);
    const DWORD* nameRvas = At<DWORD>(exp->AddressOfNames);
    for (DWORD i = 0; i < exp->NumberOfNames; ++i) names.insert(At<char>(nameRvas[i]));
    return names;
  }
  DWORD ExportCount() const
  {
    const IMAGE_DATA_DIRECTORY& d = Dir(IMAGE_DIRECTORY_ENTRY_EXPORT);
    return d.VirtualAddress ? At<IMAGE_EXPORT_DIRECTORY>(d.VirtualAddress)->NumberOfFunctions : 0;
  }
  std::vector<std::string> ImportedDlls() const
  {
    std::vector<std::string> dlls;
    const IMAGE_DATA_DIRECTORY& d = Dir(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!d.VirtualAddress) return dlls;
    for (const auto* imp = At<IMAGE_IMPORT_DESCRIPTOR>(d.VirtualAddress); imp->Name; ++imp)
    {
      std::string name = At<char>(imp->Name);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      dlls.push_back(name);
    }
    return dlls;
  }

  const uint8_t* base;
  const IMAGE_NT_HEADERS* nt;
};

std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t BigEndian32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

const std::vector<uint8_t> Bytes(const void* p, size_t n)
{
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}
}  // namespace

// Struct sizes that cross the interface, as the VST 3 binary interface gives
// them for Windows (x86: doubles 8-aligned, as MSVC lays them out).
static_assert(sizeof(Vst::ProcessSetup) == 24, "ProcessSetup");
static_assert(offsetof(Vst::ProcessSetup, sampleRate) == 16, "ProcessSetup::sampleRate");
static_assert(sizeof(Vst::AudioBusBuffers) == 24, "AudioBusBuffers");
static_assert(sizeof(Vst::ProcessData) == (sizeof(void*) == 8 ? 80 : 48), "ProcessData");
static_assert(sizeof(Vst::ProcessContext) == 112, "ProcessContext");

TEST(WindowsModule, ExportsOnlyTheThreeEntryPointsUnderPlainNames)
{
  Module module;
  ASSERT_NE(module.Handle(), nullptr) << "LoadLibrary failed: " << GetLastError();
  const PEImage image(module.Handle());
  EXPECT_EQ(image.ExportNames(), (std::set<std::string>{"ExitDll", "GetPluginFactory", "InitDll"}));
  EXPECT_EQ(image.ExportCount(), 3u);
  EXPECT_NE(module.getFactory, nullptr);
  EXPECT_NE(module.initDll, nullptr);
  EXPECT_NE(module.exitDll, nullptr);
  // The x86 toolchain's decorations of a __stdcall function stay inside.
  for (const char* decorated : {"_GetPluginFactory@0", "GetPluginFactory@0", "_GetPluginFactory", "_InitDll"})
    EXPECT_EQ(GetProcAddress(module.Handle(), decorated), nullptr) << decorated;
}

TEST(WindowsModule, ImportsOnlySystemLibraries)
{
  Module module;
  ASSERT_NE(module.Handle(), nullptr);
  const std::set<std::string> system = {"kernel32.dll", "user32.dll",  "gdi32.dll", "msvcrt.dll",   "ucrtbase.dll",
                                        "advapi32.dll", "shell32.dll", "ole32.dll", "comdlg32.dll", "wininet.dll"};
  const std::vector<std::string> dlls = PEImage(module.Handle()).ImportedDlls();
  EXPECT_FALSE(dlls.empty());
  for (const std::string& dll : dlls)
    EXPECT_TRUE(system.count(dll) || dll.rfind("api-ms-win-crt-", 0) == 0) << dll << ": not a system library";
}

TEST(WindowsModule, EntryPointsSucceedAroundTheFactory)
{
  Module module;
  ASSERT_NE(module.Handle(), nullptr);
  ASSERT_TRUE(module.initDll && module.getFactory && module.exitDll);
  EXPECT_TRUE(module.initDll());
  IPluginFactory* factory = module.getFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(module.getFactory(), factory);
  EXPECT_EQ(factory->release(), 1u);
  EXPECT_EQ(factory->release(), 0u);
  EXPECT_TRUE(module.exitDll());
}

TEST(WindowsModule, FactoryGivesTheClassIdInComLayout)
{
  Instance inst;
  ASSERT_NE(inst.factory, nullptr);
  PFactoryInfo info;
  ASSERT_EQ(Code(inst.factory->getFactoryInfo(&info)), kComOk);
  EXPECT_EQ(Text(info.vendor, sizeof(info.vendor)), "Talvor");
  EXPECT_EQ(info.flags, 16);
  EXPECT_EQ(inst.factory->countClasses(), 1);

  PClassInfo cls;
  ASSERT_EQ(Code(inst.factory->getClassInfo(0, &cls)), kComOk);
  EXPECT_EQ(Bytes(cls.cid, 16), Bytes(kClassIdCom, 16));
  EXPECT_EQ(cls.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(Text(cls.category, sizeof(cls.category)), "Audio Module Class");
  EXPECT_EQ(Text(cls.name, sizeof(cls.name)), "TalvorVeskar");
  // Read as a GUID it is {F2AEE70D-00DE-4F4E-546C-76725476566B}.
  GUID guid;
  std::memcpy(&guid, cls.cid, sizeof(guid));
  EXPECT_EQ(guid.Data1, 0xF2AEE70Du);
  EXPECT_EQ(guid.Data2, 0x00DE);
  EXPECT_EQ(guid.Data3, 0x4F4E);
  EXPECT_EQ(Bytes(guid.Data4, 8), (std::vector<uint8_t>{0x54, 0x6C, 0x76, 0x72, 0x54, 0x76, 0x56, 0x6B}));
}

TEST(WindowsModule, ResultCodesAreTheComValues)
{
  Instance inst;
  ASSERT_TRUE(inst.Ok());
  PClassInfo cls;
  EXPECT_EQ(Code(inst.factory->getClassInfo(1, &cls)), kComInvalidArgument);
  EXPECT_EQ(Code(inst.factory->getClassInfo(-1, &cls)), kComInvalidArgument);
  EXPECT_EQ(Code(inst.factory->getClassInfo(0, nullptr)), kComInvalidArgument);

  // The other builds' byte layout of the same words names no class here.
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(
    Code(inst.factory->createInstance(reinterpret_cast<const char*>(kClassIdPlain), Vst::IComponent::iid, &obj)),
    kComNoInterface);
  EXPECT_EQ(obj, nullptr);

  void* unknown = reinterpret_cast<void*>(1);
  EXPECT_EQ(Code(inst.factory->queryInterface(Vst::IComponent::iid, &unknown)), kComNoInterface);
  EXPECT_EQ(unknown, nullptr);
  IPluginFactory3* factory3 = nullptr;
  ASSERT_EQ(Code(inst.factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3))), kComOk);
  EXPECT_EQ(Code(factory3->setHostContext(&inst.app)), kComNotImplemented);
  factory3->release();

  // The component's state slots carry the controller's state; both refuse a missing stream.
  ASSERT_EQ(Code(inst.component->initialize(&inst.app)), kComOk);
  MemoryStream fromComponent, fromController;
  EXPECT_EQ(Code(inst.component->getState(&fromComponent)), kComOk);
  EXPECT_EQ(Code(inst.controller->getState(&fromController)), kComOk);
  EXPECT_EQ(fromComponent.data.size(), 124u);
  EXPECT_EQ(fromComponent.data, fromController.data);
  EXPECT_EQ(Code(inst.component->getState(nullptr)), kComInvalidArgument);
  EXPECT_EQ(Code(inst.controller->getState(nullptr)), kComInvalidArgument);
  inst.component->terminate();
}

TEST(WindowsModule, InterfaceIdsTravelInComLayout)
{
  // IComponent {E831FF31-F2D5-4301-928E-BBEE25697802} as a Windows host passes it.
  const uint8_t componentCom[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                    0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
  const uint8_t componentPlain[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
  Module module;
  ASSERT_NE(module.Handle(), nullptr);
  module.initDll();
  IPluginFactory* factory = module.getFactory();
  ASSERT_NE(factory, nullptr);
  void* obj = nullptr;
  ASSERT_EQ(Code(factory->createInstance(reinterpret_cast<const char*>(kClassIdCom),
                                         reinterpret_cast<const char*>(componentCom), &obj)),
            kComOk);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u);
  obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(Code(factory->createInstance(reinterpret_cast<const char*>(kClassIdCom),
                                         reinterpret_cast<const char*>(componentPlain), &obj)),
            kComNoInterface);
  EXPECT_EQ(obj, nullptr);
  factory->release();
  module.exitDll();
}

TEST(WindowsModule, ImagesAreResourcesOfTypePngInUsEnglish)
{
  struct Image
  {
    int id;
    const char* file;
    uint32_t width, height;
  } images[] = {{100, "background.png", 560, 285},
                {101, "goldknob.png", 64, 4096},
                {102, "goldbutton.png", 32, 64},
                {103, "slopeswitch.png", 57, 50},
                {104, "outswitch.png", 57, 100}};
  Module module;
  ASSERT_NE(module.Handle(), nullptr);
  for (const Image& img : images)
  {
    SCOPED_TRACE(img.file);
    HRSRC res =
      FindResourceExW(module.Handle(), L"PNG", MAKEINTRESOURCEW(img.id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(FindResourceA(module.Handle(), MAKEINTRESOURCEA(img.id), "PNG"), res);
    const DWORD size = SizeofResource(module.Handle(), res);
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(module.Handle(), res)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, size), ReadFile(std::string(TV_GUI_DIR) + "/" + img.file));
    ASSERT_GE(size, 29u);
    EXPECT_EQ(BigEndian32(data + 16), img.width);
    EXPECT_EQ(BigEndian32(data + 20), img.height);
    EXPECT_EQ(data[24], 8) << "8 bits per channel";
    EXPECT_EQ(data[25], 6) << "RGBA";
    EXPECT_EQ(data[28], 0) << "not interlaced";
  }
  EXPECT_EQ(FindResourceA(module.Handle(), MAKEINTRESOURCEA(105), "PNG"), nullptr);
}

TEST(WindowsModule, FactoryAnswersThroughARawComVtable)
{
  // As a host written in C calls it: slots by number, the object as the first
  // argument, __stdcall on x86 (the callee pops the arguments).
  typedef uint32_t(__stdcall * RefProc)(void*);
  typedef int32_t(__stdcall * CountProc)(void*);
  typedef int32_t(__stdcall * ClassInfoProc)(void*, int32_t, void*);
  typedef int32_t(__stdcall * QueryProc)(void*, const uint8_t*, void**);
  Module module;
  ASSERT_NE(module.Handle(), nullptr);
  module.initDll();
  void* factory = module.getFactory();
  ASSERT_NE(factory, nullptr);
  void** vtbl = *static_cast<void***>(factory);
  EXPECT_EQ(reinterpret_cast<RefProc>(vtbl[1])(factory), 2u);   // addRef
  EXPECT_EQ(reinterpret_cast<RefProc>(vtbl[2])(factory), 1u);   // release
  EXPECT_EQ(reinterpret_cast<CountProc>(vtbl[4])(factory), 1);  // countClasses
  uint8_t info[16 + 4 + 32 + 64] = {};                          // PClassInfo: cid, cardinality, category, name
  EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<ClassInfoProc>(vtbl[5])(factory, 0, info)), kComOk);
  EXPECT_EQ(Bytes(info, 16), Bytes(kClassIdCom, 16));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info + 52)), "TalvorVeskar");
  EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<ClassInfoProc>(vtbl[5])(factory, 1, info)), kComInvalidArgument);
  // queryInterface for IPluginFactory2 {0007B650-F24B-4C0B-A464-EDB9F00B2ABB} in COM layout.
  const uint8_t factory2[16] = {0x50, 0xB6, 0x07, 0x00, 0x4B, 0xF2, 0x0B, 0x4C,
                                0xA4, 0x64, 0xED, 0xB9, 0xF0, 0x0B, 0x2A, 0xBB};
  void* obj = nullptr;
  EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<QueryProc>(vtbl[0])(factory, factory2, &obj)), kComOk);
  EXPECT_EQ(obj, factory);
  EXPECT_EQ(reinterpret_cast<RefProc>(vtbl[2])(factory), 1u);
  EXPECT_EQ(reinterpret_cast<RefProc>(vtbl[2])(factory), 0u);
  module.exitDll();
}

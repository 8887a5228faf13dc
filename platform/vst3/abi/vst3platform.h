#pragma once
// The binary rules of each build, in one place: calling convention, exports,
// scalar types, result codes, the byte order of interface ids and struct
// packing. No other file of the VST 3 layer tests a platform macro.

#include <cstddef>
#include <cstdint>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

#if defined(_WIN32)
#define TV_VST3_COM_COMPATIBLE 1
#else
#define TV_VST3_COM_COMPATIBLE 0
#endif

// Only 32-bit Windows on x86 honours __stdcall; every interface method and
// GetPluginFactory use it there.
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define PLUGIN_API __stdcall
#else
#define PLUGIN_API
#endif

#if defined(_WIN32)
#define TV_VST3_EXPORT __declspec(dllexport)
#else
#define TV_VST3_EXPORT __attribute__((visibility("default")))
#endif

// Packing around the structs that cross the interface. Linux keeps the
// compiler default. The second pair is used only around the note-expression
// events, which 32-bit Windows packs to 4.
#if defined(_WIN32) && !defined(_WIN64)
#define TV_VST3_PACK_PUSH _Pragma("pack(push, 8)")
#define TV_VST3_PACK_POP _Pragma("pack(pop)")
#define TV_VST3_PACK4_PUSH _Pragma("pack(push, 4)")
#define TV_VST3_PACK4_POP _Pragma("pack(pop)")
#elif defined(_WIN32) || (defined(__APPLE__) && defined(__LP64__))
#define TV_VST3_PACK_PUSH _Pragma("pack(push, 16)")
#define TV_VST3_PACK_POP _Pragma("pack(pop)")
#define TV_VST3_PACK4_PUSH
#define TV_VST3_PACK4_POP
#elif defined(__APPLE__)
#define TV_VST3_PACK_PUSH _Pragma("pack(push, 1)")
#define TV_VST3_PACK_POP _Pragma("pack(pop)")
#define TV_VST3_PACK4_PUSH
#define TV_VST3_PACK4_POP
#else
#define TV_VST3_PACK_PUSH
#define TV_VST3_PACK_POP
#define TV_VST3_PACK4_PUSH
#define TV_VST3_PACK4_POP
#endif

// UTF-16 literal in the build's char16 type.
#if defined(_WIN32)
#define TV_STR16(text) L##text
#else
#define TV_STR16(text) u##text
#endif

namespace Steinberg
{
typedef char int8;
typedef unsigned char uint8;
typedef short int16;
typedef unsigned short uint16;
#if defined(_WIN32) && !defined(__GNUC__)
typedef long int32;
typedef unsigned long uint32;
#else
typedef int int32;
typedef unsigned int uint32;
#endif
typedef std::int64_t int64;
typedef std::uint64_t uint64;

typedef char char8;
#if defined(_WIN32)
typedef wchar_t char16;
#else
typedef char16_t char16;
#endif
typedef char16 TChar;
typedef char16 tchar;
typedef TChar String128[128];
typedef uint8 TBool;
typedef int64 TSize;
typedef int32 tresult;
typedef int32 UCoord;
typedef const char8* FIDString;
typedef int8 TUID[16];

static_assert(sizeof(int32) == 4 && sizeof(uint32) == 4, "32-bit integers");
static_assert(sizeof(int64) == 8 && sizeof(uint64) == 8, "64-bit integers");
static_assert(sizeof(char16) == 2, "char16 is one UTF-16 unit");
static_assert(sizeof(String128) == 256, "String128 is 128 UTF-16 units");

// Result codes: COM HRESULTs on Windows, small integers elsewhere. Ok and
// true are both 0, so a result is never tested as a boolean.
#if TV_VST3_COM_COMPATIBLE
constexpr tresult kNoInterface = -2147467262;  // 0x80004002
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = -2147024809;  // 0x80070057
constexpr tresult kNotImplemented = -2147467263;   // 0x80004001
constexpr tresult kInternalError = -2147467259;    // 0x80004005
constexpr tresult kNotInitialized = -2147418113;   // 0x8000FFFF
constexpr tresult kOutOfMemory = -2147024882;      // 0x8007000E
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// Byte order of the four words of an interface or class id.
enum class TUIDLayout
{
  kCom,   // Microsoft GUID layout: W1 and both halves of W2 little-endian
  kPlain  // every word most significant byte first
};
#if TV_VST3_COM_COMPATIBLE
constexpr TUIDLayout kTUIDLayout = TUIDLayout::kCom;
#else
constexpr TUIDLayout kTUIDLayout = TUIDLayout::kPlain;
#endif

// Which family of struct layouts this build has, for the layout asserts.
enum class TargetLayout
{
  k64Bit,      // every 64-bit target
  kWin32,      // 32-bit Windows, pack 8
  kLinuxI386,  // 8-byte members only 4-aligned
  kArm32,      // natural alignment, 4-byte pointers
  kMac32       // pack 1
};
#if UINTPTR_MAX > 0xFFFFFFFFu
constexpr TargetLayout kTargetLayout = TargetLayout::k64Bit;
#elif defined(_WIN32)
constexpr TargetLayout kTargetLayout = TargetLayout::kWin32;
#elif defined(__APPLE__)
constexpr TargetLayout kTargetLayout = TargetLayout::kMac32;
#elif defined(__i386__)
constexpr TargetLayout kTargetLayout = TargetLayout::kLinuxI386;
#elif defined(__arm__)
constexpr TargetLayout kTargetLayout = TargetLayout::kArm32;
#else
#error "unknown 32-bit target: its VST 3 struct layout is not known"
#endif

constexpr std::size_t byTarget(std::size_t v64, std::size_t win32, std::size_t linuxI386, std::size_t arm32,
                               std::size_t mac32)
{
  return kTargetLayout == TargetLayout::k64Bit       ? v64
         : kTargetLayout == TargetLayout::kWin32     ? win32
         : kTargetLayout == TargetLayout::kLinuxI386 ? linuxI386
         : kTargetLayout == TargetLayout::kArm32     ? arm32
                                                     : mac32;
}

namespace FUnknownPrivate
{
// Reference counts change from any thread; returns the new value.
inline int32 atomicAdd(int32& var, int32 d)
{
#if defined(_MSC_VER)
  return _InterlockedExchangeAdd(reinterpret_cast<volatile long*>(&var), d) + d;
#else
  return __atomic_add_fetch(&var, d, __ATOMIC_ACQ_REL);
#endif
}
}  // namespace FUnknownPrivate

class IPluginFactory;
}  // namespace Steinberg

// Module entry points; the module defines them, the host looks them up by name.
extern "C"
{
  TV_VST3_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
#if defined(_WIN32)
  TV_VST3_EXPORT bool InitDll();
  TV_VST3_EXPORT bool ExitDll();
#elif defined(__APPLE__)
  // No macOS module is built; its bundleEntry / bundleExit would take
  // CoreFoundation types, so such a module would declare them itself.
#else
  TV_VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
  TV_VST3_EXPORT bool ModuleExit();
#endif
}

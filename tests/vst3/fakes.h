#pragma once
// Host-side stand-ins that count their references, so a test can see what
// the plug-in side holds and lets go of.

#include "vst3/vst3.h"

#include <string>

namespace tvtest
{
using namespace Steinberg;

inline std::string hex(const void* bytes, int count = 16)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < count; ++i)
  {
    const unsigned value = static_cast<const unsigned char*>(bytes)[i];
    out += digits[value >> 4];
    out += digits[value & 15];
  }
  return out;
}

inline std::u16string u16(const char16* text)
{
  std::u16string out;
  for (; text && *text; ++text) out += static_cast<char16_t>(*text);
  return out;
}

// Reference counting of an object that lives on the test's stack: the count
// starts at 1 (the test's own) and must come back to 1.
template <class Base>
struct Counted : Base
{
  int32 refs = 1;
  uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++refs); }
  uint32 PLUGIN_API release() override { return static_cast<uint32>(--refs); }
};

struct FakeHostApplication : Counted<Vst::IHostApplication>
{
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid))
    {
      addRef();
      *obj = static_cast<Vst::IHostApplication*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  tresult PLUGIN_API getName(Vst::String128 name) override
  {
    toString128(name, "Fake Host");
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
  {
    *obj = nullptr;
    return kNotImplemented;
  }
};

// A handler with a second interface on the same object and one shared count.
struct FakeComponentHandler : Vst::IComponentHandler, Vst::IComponentHandler2
{
  int32 refs = 1;
  bool offersHandler2 = true;
  int beginCount = 0, performCount = 0, endCount = 0;
  Vst::ParamID lastId = 0;
  Vst::ParamValue lastValue = -1.;

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
      *obj = static_cast<Vst::IComponentHandler*>(this);
    else if (offersHandler2 && FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
      *obj = static_cast<Vst::IComponentHandler2*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    ++refs;
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++refs); }
  uint32 PLUGIN_API release() override { return static_cast<uint32>(--refs); }

  tresult PLUGIN_API beginEdit(Vst::ParamID id) override
  {
    ++beginCount;
    lastId = id;
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
  {
    ++performCount;
    lastId = id;
    lastValue = value;
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(Vst::ParamID id) override
  {
    ++endCount;
    lastId = id;
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

  tresult PLUGIN_API setDirty(TBool) override { return kResultOk; }
  tresult PLUGIN_API requestOpenEditor(FIDString) override { return kResultOk; }
  tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
  tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }
};

struct NullStream : Counted<IBStream>
{
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  tresult PLUGIN_API read(void*, int32, int32*) override { return kResultFalse; }
  tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }
  tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
  tresult PLUGIN_API tell(int64*) override { return kResultFalse; }
};
} // namespace tvtest

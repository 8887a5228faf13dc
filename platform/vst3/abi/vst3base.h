#pragma once
// The base interfaces: reference counting, the plug-in base, byte streams and
// change notification. Interfaces are pure virtual, hold no data and have no
// virtual destructor; slots follow declaration order.

#include "vst3/abi/vst3platform.h"
#include "vst3/abi/vst3uid.h"

namespace Steinberg
{
class FUnknown
{
public:
  virtual tresult PLUGIN_API queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 PLUGIN_API addRef() = 0;
  virtual uint32 PLUGIN_API release() = 0;

  TV_VST3_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

class IPluginBase : public FUnknown
{
public:
  virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
  virtual tresult PLUGIN_API terminate() = 0;

  TV_VST3_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

class IBStream : public FUnknown
{
public:
  enum IStreamSeekMode
  {
    kIBSeekSet = 0,  // absolute
    kIBSeekCur,      // relative to the current position
    kIBSeekEnd       // relative to the end
  };

  // One position, shared by reading and writing. The count pointers may be null.
  virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult PLUGIN_API tell(int64* pos) = 0;

  TV_VST3_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

class ISizeableStream : public FUnknown
{
public:
  virtual tresult PLUGIN_API getStreamSize(int64& size) = 0;
  virtual tresult PLUGIN_API setStreamSize(int64 size) = 0;

  TV_VST3_IID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
};

class IDependent : public FUnknown
{
public:
  enum ChangeMessage
  {
    kWillChange = 0,
    kChanged,
    kDestroyed,
    kWillDestroy,
    kStdChangeMessageLast = kWillDestroy
  };

  virtual void PLUGIN_API update(FUnknown* changedUnknown, int32 message) = 0;

  TV_VST3_IID(0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E);
};

class IUpdateHandler : public FUnknown
{
public:
  virtual tresult PLUGIN_API addDependent(FUnknown* object, IDependent* dependent) = 0;
  virtual tresult PLUGIN_API removeDependent(FUnknown* object, IDependent* dependent) = 0;
  virtual tresult PLUGIN_API triggerUpdates(FUnknown* object, int32 message) = 0;
  virtual tresult PLUGIN_API deferUpdates(FUnknown* object, int32 message) = 0;

  TV_VST3_IID(0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37);
};
}  // namespace Steinberg

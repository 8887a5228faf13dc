#pragma once
// Reference-counted implementation base: FUnknown and IDependent with an
// atomic count that starts at 1 and deletes the object at zero.

#include "vst3/abi/vst3base.h"

namespace Steinberg
{
typedef const char8* FClassID;

class FObject : public IDependent
{
public:
  FObject() = default;
  virtual ~FObject() = default;
  FObject(const FObject&) = delete;
  FObject& operator=(const FObject&) = delete;

  // Answers FUnknown, IDependent and FObject::iid.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;

  // Nothing here depends on other objects.
  void PLUGIN_API update(FUnknown* changedUnknown, int32 message) override;

  static FClassID getFClassID() { return "FObject"; }
  virtual FClassID isA() const { return getFClassID(); }

  // Module-local: this id never crosses the module boundary.
  TV_VST3_IID(0xA54AA162, 0x366143F4, 0xB822AD03, 0x3C86A3D2);

protected:
  int32 refCount = 1;
};
}  // namespace Steinberg

/*
 * Implements reference counting and interface lookup for objects that derive from FObject, whose
 * creator holds the first reference.
 */
#include "vst3/vst3fobject.h"

namespace Steinberg
{
tresult PLUGIN_API FObject::queryInterface(const TUID iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  if (iid && (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IDependent::iid) ||
              FUnknownPrivate::iidEqual(iid, FObject::iid)))
  {
    // Counts the reference the caller now owns; all three ids yield the same IDependent pointer.
    addRef();
    *obj = static_cast<IDependent*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API FObject::addRef() { return static_cast<uint32>(FUnknownPrivate::atomicAdd(refCount, 1)); }

uint32 PLUGIN_API FObject::release()
{
  const int32 count = FUnknownPrivate::atomicAdd(refCount, -1);
  if (count == 0) delete this;
  // The object may be deleted here, so only the local count is read.
  return static_cast<uint32>(count);
}

void PLUGIN_API FObject::update(FUnknown*, int32) {}
}  // namespace Steinberg

/*
 * Keeps a growing table of class records and serves a plug-in host from it. Registration fills one
 * slot with the 8-bit record, its 16-bit form and a create function; the info getters then copy
 * records out by index. createInstance searches the same table by class id and calls the stored
 * function. The object counts its own references and frees the table when it is destroyed.
 */
#include "vst3/vst3factory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Steinberg
{
CPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
  if (gPluginFactory == this) gPluginFactory = nullptr;
  // Only the memory is released and no entry destructor runs, so ClassEntry must hold nothing that
  // needs one.
  std::free(classes);
}

void* CPluginFactory::reallocTable(void* table, std::size_t bytes) { return std::realloc(table, bytes); }

// Adds ten slots at a time, so the capacity goes 0, 10, 20. realloc may move the table as raw
// bytes, which makes earlier pointers into it stale and requires entries that survive a byte copy.
bool CPluginFactory::growTable()
{
  const int32 newMax = maxClassCount + kGrowBy;
  void* grown = reallocTable(classes, static_cast<std::size_t>(newMax) * sizeof(ClassEntry));
  if (!grown) return false;  // the old table stays valid
  classes = static_cast<ClassEntry*>(grown);
  maxClassCount = newMax;
  return true;
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context)
{
  if (!info || !createFunc) return false;
  if (classCount >= maxClassCount && !growTable()) return false;

  // Slots from realloc are raw memory, so placement new has to begin the entry's lifetime before
  // its fields are assigned.
  ClassEntry* entry = new (&classes[classCount]) ClassEntry;
  entry->info8 = *info;
  entry->info16.fromAscii(*info);
  entry->createFunc = createFunc;
  entry->context = context;
  entry->isUnicode = false;
  // Counted last, once the entry is complete, because the getters and createInstance trust every
  // index below classCount.
  ++classCount;
  return true;
}

// Copies the shared fields into a PClassInfo2 and hands over to the other overload, which checks
// the function pointer and grows the table.
bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction createFunc, void* context)
{
  if (!info) return false;
  PClassInfo2 info2;
  std::memcpy(info2.cid, info->cid, sizeof(info2.cid));
  info2.cardinality = info->cardinality;
  std::memcpy(info2.category, info->category, sizeof(info2.category));
  std::memcpy(info2.name, info->name, sizeof(info2.name));
  return registerClass(&info2, createFunc, context);
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  if (iid &&
      (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
       FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid)))
  {
    // The caller receives its own reference and has to release it.
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() { return static_cast<uint32>(FUnknownPrivate::atomicAdd(refCount, 1)); }

uint32 PLUGIN_API CPluginFactory::release()
{
  const int32 count = FUnknownPrivate::atomicAdd(refCount, -1);
  if (count == 0) delete this;
  // Returns the local copy, since refCount may already be gone with the object.
  return static_cast<uint32>(count);
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (info) *info = factoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return classCount; }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  if (!info || index < 0 || index >= classCount) return kInvalidArgument;
  const PClassInfo2& src = classes[index].info8;
  std::memcpy(info->cid, src.cid, sizeof(info->cid));
  info->cardinality = src.cardinality;
  std::memcpy(info->category, src.category, sizeof(info->category));
  std::memcpy(info->name, src.name, sizeof(info->name));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  if (!info || index < 0 || index >= classCount) return kInvalidArgument;
  *info = classes[index].info8;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  if (!info || index < 0 || index >= classCount) return kInvalidArgument;
  *info = classes[index].info16;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid) return kInvalidArgument;

  for (int32 i = 0; i < classCount; ++i)
  {
    const ClassEntry& entry = classes[i];
    // The first entry with this id settles the result, so a second class registered under the same
    // id is never created.
    if (!FUnknownPrivate::iidEqual(entry.info8.cid, cid)) continue;

    FUnknown* instance = entry.createFunc(entry.context);
    if (!instance) return kNoInterface;

    // The query adds the host's reference; dropping the creation reference
    // destroys an object that refused the interface.
    const tresult result = instance->queryInterface(iid, obj);
    instance->release();
    // Success needs both the result code and a non-null pointer; otherwise the caller gets null
    // and kNoInterface.
    if (result == kResultOk && *obj) return kResultOk;
    *obj = nullptr;
    return kNoInterface;
  }
  return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown*) { return kNotImplemented; }
}  // namespace Steinberg

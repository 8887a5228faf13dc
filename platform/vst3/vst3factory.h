#pragma once
// The module's factory object: a table of registered classes behind the
// three factory interfaces. [main thread] for everything but addRef/release.

#include "vst3/abi/vst3factory.h"

namespace Steinberg
{
// Returns a new object with one reference, or null.
typedef FUnknown* (*CreateFunction)(void* context);

class CPluginFactory : public IPluginFactory3
{
public:
  explicit CPluginFactory(const PFactoryInfo& info);  // count 1
  virtual ~CPluginFactory();                          // clears gPluginFactory if it points here
  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  // False for a null record or function, or when the table cannot grow.
  bool registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
  bool registerClass(const PClassInfo* info, CreateFunction createFunc, void* context = nullptr);

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;   // [any thread]
  uint32 PLUGIN_API release() override;  // [any thread]

  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
  int32 PLUGIN_API countClasses() override;
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
  tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult PLUGIN_API setHostContext(FUnknown* context) override;

protected:
  enum
  {
    kGrowBy = 10
  };

  // Table storage; tests replace it to make growth fail.
  virtual void* reallocTable(void* table, std::size_t bytes);

  struct ClassEntry
  {
    PClassInfo2 info8;
    PClassInfoW info16;
    CreateFunction createFunc;
    void* context;
    bool isUnicode;
  };

  bool growTable();

  int32 refCount = 1;
  PFactoryInfo factoryInfo;
  ClassEntry* classes = nullptr;
  int32 classCount = 0;
  int32 maxClassCount = 0;
};

// The module's one live factory, or null.
extern CPluginFactory* gPluginFactory;
}  // namespace Steinberg

#pragma once
// The plug-in factory: its records, its three interface versions and the
// module's factory object. [main thread] for everything but addRef/release.

#include "vst3/vst3base.h"

namespace Steinberg
{
// The factory records carry no packing push: their layouts have no padding.
struct PFactoryInfo
{
  enum FactoryFlags
  {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4
  };
  enum
  {
    kURLSize = 256,
    kEmailSize = 128,
    kNameSize = 64
  };

  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;

  PFactoryInfo(); // all zero
  // Texts are cut to their field (keeping the terminator) and zero-padded;
  // kUnicode is set whatever `flags` holds.
  PFactoryInfo(const char8* vendor, const char8* url, const char8* email, int32 flags);
};

struct PClassInfo
{
  enum ClassCardinality
  {
    kManyInstances = 0x7FFFFFFF
  };
  enum
  {
    kCategorySize = 32,
    kNameSize = 64
  };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];

  PClassInfo(); // all zero
  PClassInfo(const TUID cid, int32 cardinality, const char8* category, const char8* name);
};

struct PClassInfo2
{
  enum
  {
    kCategorySize = PClassInfo::kCategorySize,
    kNameSize = PClassInfo::kNameSize,
    kVendorSize = 64,
    kVersionSize = 64,
    kSubCategoriesSize = 128
  };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];

  PClassInfo2(); // all zero
  // Zeroes the whole record first; a null text leaves its field zero.
  PClassInfo2(const TUID cid, int32 cardinality, const char8* category, const char8* name,
              int32 classFlags, const char8* subCategories, const char8* vendor,
              const char8* version, const char8* sdkVersion);
};

struct PClassInfoW
{
  enum
  {
    kCategorySize = PClassInfo::kCategorySize,
    kNameSize = PClassInfo::kNameSize,
    kVendorSize = PClassInfo2::kVendorSize,
    kVersionSize = PClassInfo2::kVersionSize,
    kSubCategoriesSize = PClassInfo2::kSubCategoriesSize
  };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char16 name[kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char16 vendor[kVendorSize];
  char16 version[kVersionSize];
  char16 sdkVersion[kVersionSize];

  PClassInfoW(); // all zero
  // The UTF-16 twin: name, vendor, version and sdkVersion widened character
  // by character; cid, cardinality, category, classFlags, subCategories copied.
  void fromAscii(const PClassInfo2& ci2);
};

class IPluginFactory : public FUnknown
{
public:
  virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 PLUGIN_API countClasses() = 0;
  virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
  // cid and iid point to 16 raw id bytes.
  virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;

  TV_VST3_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory
{
public:
  virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

  TV_VST3_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2
{
public:
  virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;

  TV_VST3_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// Returns a new object with one reference, or null.
typedef FUnknown* (*CreateFunction)(void* context);

class CPluginFactory : public IPluginFactory3
{
public:
  explicit CPluginFactory(const PFactoryInfo& info); // count 1
  virtual ~CPluginFactory(); // clears gPluginFactory if it points here
  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  // False for a null record or function, or when the table cannot grow.
  bool registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
  bool registerClass(const PClassInfo* info, CreateFunction createFunc, void* context = nullptr);

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;  // [any thread]
  uint32 PLUGIN_API release() override; // [any thread]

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

static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo size");
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
                  offsetof(PFactoryInfo, flags) == 448,
              "PFactoryInfo offsets");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo size");
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
                  offsetof(PClassInfo, name) == 52,
              "PClassInfo offsets");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2 size");
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
                  offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
                  offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2 offsets");
static_assert(sizeof(PClassInfoW) == 696, "PClassInfoW size");
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                  offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW offsets");
} // namespace Steinberg

// The factory as a host sees it, through IPluginFactory pointers, and the
// records it hands out.

#include "../common/HostObjects.h"
#include "vst3/vst3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

using namespace Steinberg;
using host::hex;

namespace
{
const FUID kClassId = FUID::fromWords(0xF2AEE70D, 0x00DE4F4E, 0x546C7672, 0x5476566B);
// The same words in the other build's layout: must never match.
const FUID kOtherLayoutId = FUID::fromWords(0xF2AEE70D, 0x00DE4F4E, 0x546C7672, 0x5476566B,
                                            kTUIDLayout == TUIDLayout::kCom ? TUIDLayout::kPlain : TUIDLayout::kCom);

// A created object: answers FUnknown, IDependent and FObject only.
struct Instance : FObject
{
  // Falls again in the destructor, whereas created only counts up. An object that is built and
  // then thrown away therefore reads created 1 and live 0. Both are statics shared between tests,
  // so a test that checks them relies on SetUp or its own reset.
  static int live;
  static int created;
  Instance()
  {
    ++live;
    ++created;
  }
  ~Instance() override { --live; }
};
int Instance::live = 0;
int Instance::created = 0;

// Hands out the object with the one reference it starts with. The context is ignored, which lets
// createWithContext forward to it.
FUnknown* createInstance(void*) { return static_cast<IDependent*>(new Instance); }
FUnknown* createNothing(void*) { return nullptr; }

// Records which context it was called with.
void* gLastContext = nullptr;
// Stores the context before creating, so a test can tell which registration's create call ran
// last.
FUnknown* createWithContext(void* context)
{
  gLastContext = context;
  return createInstance(context);
}

// Builds the record the tests register. The vendor is passed as null on purpose, so that field
// stays empty and only id and name differ between records.
PClassInfo2 makeClassInfo(const FUID& id, const char* name)
{
  return PClassInfo2(id.bytes(), PClassInfo::kManyInstances, Vst::kVstAudioEffectClass, name, Vst::kSimpleModeSupported,
                     Vst::PlugType::kFxEQ, nullptr, "1.0.1", "VST 3.5.2");
}

class Factory : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The counters are static and would otherwise carry over from an earlier test.
    Instance::live = Instance::created = 0;
    factory = new CPluginFactory(PFactoryInfo("Talvor", "example.com", "info@example.com", 0));
    classInfo = makeClassInfo(kClassId, "TalvorVeskar");
    ASSERT_TRUE(factory->registerClass(&classInfo, createInstance));
    // A second pointer to the same object, taken without addRef. The single reference from new
    // covers both pointers, so a test must bring the count back to 1 before it ends.
    host = factory;
  }
  void TearDown() override
  {
    // host is still null when the registration ASSERT in SetUp failed, because that returns before
    // the assignment.
    if (host)
    {
      // A result of 0 shows that neither the test nor the factory left a reference behind. The
      // live check below then shows the same for the created objects.
      EXPECT_EQ(host->release(), 0u);
    }
    EXPECT_EQ(Instance::live, 0);
  }

  CPluginFactory* factory = nullptr;
  IPluginFactory* host = nullptr;  // what the host holds
  // Kept for the whole test as the expected value: ClassInfoAtIndexZero compares the factory's
  // answer with it byte by byte.
  PClassInfo2 classInfo;
};
}  // namespace

TEST(FactoryRecords, FactoryInfoForcesUnicodeAndPadsWithZeros)
{
  // Covers values with and without bit 16. For example 8 becomes 24, 16 stays 16, and 0x7FFFFFEF,
  // which lacks only that bit, becomes 0x7FFFFFFF.
  const int32 given[] = {0, 1, 8, 16, 0x7FFFFFEF};
  for (int32 flags : given)
  {
    const PFactoryInfo info("Talvor", "example.com", "a@b", flags);
    EXPECT_EQ(info.flags, flags | 16) << flags;
  }

  // 100 characters do not fit the 64-byte vendor field, so 63 of them and a terminator remain. The
  // null email must come out as all zeros.
  const std::string longVendor(100, 'v');
  const PFactoryInfo info(longVendor.c_str(), "example.com", nullptr, 0);
  EXPECT_EQ(std::string(info.vendor), std::string(63, 'v'));  // cut, terminator kept
  EXPECT_STREQ(info.url, "example.com");
  // Starts at index 11, the terminator, and runs to the end of the array. A string comparison
  // alone would stop there and miss leftover bytes.
  for (std::size_t i = std::strlen("example.com"); i < sizeof(info.url); ++i) ASSERT_EQ(info.url[i], 0) << i;
  for (char c : info.email) ASSERT_EQ(c, 0);
}

TEST(FactoryRecords, ClassInfo2ZeroesEverythingNotGiven)
{
  // Build over garbage to see that every byte a value does not fill is zero.
  alignas(PClassInfo2) unsigned char storage[sizeof(PClassInfo2)];
  std::memset(storage, 0xAB, sizeof(storage));
  const PClassInfo2* info = new (storage) PClassInfo2(kClassId.bytes(), 0x7FFFFFFF, "Audio Module Class",
                                                      "TalvorVeskar", 2, "Fx|EQ", nullptr, "1.0.1", "VST 3.5.2");
  EXPECT_EQ(hex(info->cid), hex(kClassId.bytes()));
  EXPECT_EQ(info->cardinality, 0x7FFFFFFF);
  EXPECT_EQ(info->classFlags, 2u);
  struct Field
  {
    const char* bytes;
    std::size_t size;
    const char* text;
  };
  // The vendor was given as null and is listed as "", so its check starts at byte 0 and covers the
  // whole field.
  const Field fields[] = {{info->category, sizeof(info->category), "Audio Module Class"},
                          {info->name, sizeof(info->name), "TalvorVeskar"},
                          {info->subCategories, sizeof(info->subCategories), "Fx|EQ"},
                          {info->vendor, sizeof(info->vendor), ""},
                          {info->version, sizeof(info->version), "1.0.1"},
                          {info->sdkVersion, sizeof(info->sdkVersion), "VST 3.5.2"}};
  for (const Field& f : fields)
  {
    EXPECT_STREQ(f.bytes, f.text);
    for (std::size_t i = std::strlen(f.text); i < f.size; ++i) ASSERT_EQ(f.bytes[i], 0) << f.text << " " << i;
  }
}

TEST(FactoryRecords, ClassInfoWWidensCharacterByCharacter)
{
  PClassInfo2 narrow = makeClassInfo(kClassId, "TalvorVeskar");
  // As a signed char this byte is negative, and plain sign extension would give 0xFFE9 instead of
  // 0x00E9. The rest of vendor is zero because makeClassInfo passes null, so the widened string is
  // exactly one character long.
  narrow.vendor[0] = static_cast<char8>(0xE9);  // widened as the byte's own value
  PClassInfoW wide;
  wide.fromAscii(narrow);

  EXPECT_EQ(hex(wide.cid), hex(narrow.cid));
  EXPECT_EQ(wide.cardinality, narrow.cardinality);
  EXPECT_STREQ(wide.category, "Audio Module Class");
  EXPECT_STREQ(wide.subCategories, "Fx|EQ");
  EXPECT_EQ(wide.classFlags, 2u);
  EXPECT_EQ(host::u16(wide.name), u"TalvorVeskar");
  EXPECT_EQ(host::u16(wide.version), u"1.0.1");
  EXPECT_EQ(host::u16(wide.sdkVersion), u"VST 3.5.2");
  EXPECT_EQ(host::u16(wide.vendor), u"\u00E9");
  // "TalvorVeskar" has 12 characters, so index 12 is the terminator and everything after it must
  // be zero too.
  for (int i = 12; i < PClassInfoW::kNameSize; ++i) ASSERT_EQ(wide.name[i], 0);
}

TEST_F(Factory, AnswersItsThreeVersionsAndNothingElse)
{
  const int8* accepted[] = {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid};
  for (const int8* iid : accepted)
  {
    void* obj = nullptr;
    ASSERT_EQ(host->queryInterface(iid, &obj), kResultOk);
    // All four ids must lead to the same address, the factory's IPluginFactory3 part, whichever
    // version the host asked for.
    EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory));
    EXPECT_EQ(host->release(), 1u);  // the query added exactly one reference
  }

  const int8* refused[] = {Vst::IComponent::iid, IPluginBase::iid, FObject::iid};
  for (const int8* iid : refused)
  {
    // Starts as a non-null pointer, so the null seen afterwards proves that a refused query
    // overwrites the output.
    void* obj = this;
    EXPECT_EQ(host->queryInterface(iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
  }
  EXPECT_EQ(host->queryInterface(FUnknown::iid, nullptr), kInvalidArgument);
  // addRef returns the new count, so 2 means it stood at 1 after all the queries above. The
  // release that follows restores that 1 for TearDown.
  EXPECT_EQ(host->addRef(), 2u);  // nothing leaked a reference
  host->release();
}

TEST_F(Factory, FactoryInfoAndHostContext)
{
  PFactoryInfo info;
  EXPECT_EQ(host->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Talvor");
  EXPECT_STREQ(info.email, "info@example.com");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  // A null record is accepted here with kResultOk, unlike in the class info getters, which answer
  // kInvalidArgument.
  EXPECT_EQ(host->getFactoryInfo(nullptr), kResultOk);

  IPluginFactory3* v3 = factory;
  host::HostApplication context;
  EXPECT_EQ(v3->setHostContext(&context), kNotImplemented);
  // The count stays at 1, so the factory took no reference. That matters because context is a
  // local that is gone before TearDown releases the factory.
  EXPECT_EQ(context.refs.load(), 1u);
}

TEST_F(Factory, ClassInfoVariantsRejectBadIndexAndNullRecord)
{
  IPluginFactory3* v3 = factory;
  EXPECT_EQ(host->countClasses(), 1);

  // With one class registered only index 0 is valid: -1 lies just below the range, 1 just past its
  // end and 1000 far outside.
  for (int32 index : {-1, 1, 1000})
  {
    SCOPED_TRACE(index);
    PClassInfo a;
    PClassInfo2 b;
    PClassInfoW c;
    // Fills the records with a known pattern after their constructors have run, so any byte
    // written by a rejected call shows up in the loops below. The cast to void* states that
    // overwriting a class object's raw bytes is intended.
    std::memset(static_cast<void*>(&a), 0x5A, sizeof(a));
    std::memset(static_cast<void*>(&b), 0x5A, sizeof(b));
    std::memset(static_cast<void*>(&c), 0x5A, sizeof(c));
    EXPECT_EQ(v3->getClassInfo(index, &a), kInvalidArgument);
    EXPECT_EQ(v3->getClassInfo2(index, &b), kInvalidArgument);
    EXPECT_EQ(v3->getClassInfoUnicode(index, &c), kInvalidArgument);
    for (std::size_t i = 0; i < sizeof(a); ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&a)[i], 0x5A);
    for (std::size_t i = 0; i < sizeof(b); ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&b)[i], 0x5A);
    for (std::size_t i = 0; i < sizeof(c); ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&c)[i], 0x5A);
  }
  EXPECT_EQ(v3->getClassInfo(0, nullptr), kInvalidArgument);
  EXPECT_EQ(v3->getClassInfo2(0, nullptr), kInvalidArgument);
  EXPECT_EQ(v3->getClassInfoUnicode(0, nullptr), kInvalidArgument);
}

TEST_F(Factory, ClassInfoAtIndexZero)
{
  IPluginFactory3* v3 = factory;

  // The 8-bit short record holds exactly four fields; an overrun would show under ASan.
  PClassInfo* shortInfo = new PClassInfo;
  ASSERT_EQ(v3->getClassInfo(0, shortInfo), kResultOk);
  EXPECT_EQ(hex(shortInfo->cid), hex(kClassId.bytes()));
  EXPECT_EQ(shortInfo->cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(shortInfo->category, "Audio Module Class");
  EXPECT_STREQ(shortInfo->name, "TalvorVeskar");
  delete shortInfo;

  PClassInfo2 full;
  ASSERT_EQ(v3->getClassInfo2(0, &full), kResultOk);
  // Compares whole records, including the unused tail of each text field, so the factory must
  // return exactly what was registered.
  EXPECT_EQ(std::memcmp(&full, &classInfo, sizeof(full)), 0);

  PClassInfoW wide;
  ASSERT_EQ(v3->getClassInfoUnicode(0, &wide), kResultOk);
  PClassInfoW expected;
  // The expected record is converted separately from the same source, which ties
  // getClassInfoUnicode to the result of fromAscii in every byte.
  expected.fromAscii(classInfo);
  EXPECT_EQ(std::memcmp(&wide, &expected, sizeof(wide)), 0);
  EXPECT_STREQ(wide.subCategories, "Fx|EQ");
}

TEST_F(Factory, CreateInstanceHandsOverOneReference)
{
  void* obj = nullptr;
  // Both ids travel as raw 16-byte values behind a string pointer type. They must not be handled
  // as text: the second word of kClassId contains a zero byte, where a string function would stop.
  ASSERT_EQ(host->createInstance(reinterpret_cast<FIDString>(kClassId.bytes()),
                                 reinterpret_cast<FIDString>(IDependent::iid), &obj),
            kResultOk);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(Instance::live, 1);
  // The void pointer holds the interface that was requested, so it has to be cast back to
  // IDependent and not to another base of Instance.
  auto* dependent = static_cast<IDependent*>(obj);
  EXPECT_EQ(dependent->addRef(), 2u);  // the host's one reference, plus this
  EXPECT_EQ(dependent->release(), 1u);
  EXPECT_EQ(dependent->release(), 0u);
  EXPECT_EQ(Instance::live, 0);
}

TEST_F(Factory, CreateInstanceFailuresLeaveNoObject)
{
  struct Case
  {
    const char* what;
    const int8* cid;
    const int8* iid;
    // Separates requests turned down before the create function runs (0) from those where the
    // object was built first and then refused the interface (1).
    int created;  // objects constructed for the request
  };
  const FUID unknownId = FUID::fromWords(1, 2, 3, 4);
  // In the last case the class is found, one Instance is constructed, its queryInterface fails and
  // the factory must drop the creation reference. Hence created is 1 while live is back to 0.
  const Case cases[] = {
    {"unknown class id", unknownId.bytes(), IDependent::iid, 0},
    {"other build's byte layout", kOtherLayoutId.bytes(), IDependent::iid, 0},
    {"interface the object refuses", kClassId.bytes(), Vst::IComponent::iid, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // created never goes down by itself, so each case needs its own start from zero.
    Instance::created = 0;
    void* obj = this;
    EXPECT_EQ(host->createInstance(reinterpret_cast<FIDString>(c.cid), reinterpret_cast<FIDString>(c.iid), &obj),
              kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(Instance::created, c.created);
    EXPECT_EQ(Instance::live, 0);
  }
  // Without a place to put the result the call fails with a different code, kInvalidArgument, and
  // must leave no object alive.
  EXPECT_EQ(host->createInstance(reinterpret_cast<FIDString>(kClassId.bytes()),
                                 reinterpret_cast<FIDString>(IDependent::iid), nullptr),
            kInvalidArgument);
  EXPECT_EQ(Instance::live, 0);
}

TEST(FactoryCreate, CreateFunctionGivingNullIsNoInterface)
{
  auto* factory = new CPluginFactory(PFactoryInfo());
  const PClassInfo2 info = makeClassInfo(kClassId, "Nothing");
  ASSERT_TRUE(factory->registerClass(&info, createNothing));
  void* obj = factory;
  // The class id matches and the create function runs, but it returns null. The factory must not
  // query that pointer, and it reports the same code as for an unknown class while clearing obj.
  EXPECT_EQ(factory->createInstance(reinterpret_cast<FIDString>(kClassId.bytes()),
                                    reinterpret_cast<FIDString>(FUnknown::iid), &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(factory->release(), 0u);
}

TEST(FactoryRegister, RejectsNullRecordOrFunction)
{
  auto* factory = new CPluginFactory(PFactoryInfo());
  const PClassInfo2 info = makeClassInfo(kClassId, "x");
  const PClassInfo shortInfo(kClassId.bytes(), 1, "Audio Module Class", "short");
  // The casts choose between the two registerClass overloads, so the null checks of both the long
  // and the short record form are exercised.
  EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo2*>(nullptr), createInstance));
  EXPECT_FALSE(factory->registerClass(&info, nullptr));
  EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo*>(nullptr), createInstance));
  EXPECT_FALSE(factory->registerClass(&shortInfo, nullptr));
  EXPECT_EQ(factory->countClasses(), 0);
  EXPECT_EQ(factory->release(), 0u);
}

TEST(FactoryRegister, ManyClassesKeepTheirOrderAcrossGrowth)
{
  // 25 classes need the table to grow twice beyond its first ten entries.
  auto* factory = new CPluginFactory(PFactoryInfo());
  // Only the addresses matter, as 25 distinct contexts. The values are never set or read.
  int contexts[25];
  for (int i = 0; i < 25; ++i)
  {
    // The record is destroyed at the end of each pass, so the name checks further down also depend
    // on the factory holding its own copy.
    const PClassInfo2 info = makeClassInfo(FUID::fromWords(0x1000u + i, 0, 0, 0), std::to_string(i).c_str());
    ASSERT_TRUE(factory->registerClass(&info, createWithContext, &contexts[i])) << i;
  }
  // A short record has no sub-categories, version or vendor. It is stored in the same table after
  // the 25 others, at index 25, and reads back through getClassInfo2 with an empty subCategories
  // field.
  const PClassInfo shortInfo(FUID::fromWords(0x2000u, 0, 0, 0).bytes(), 1, "Audio Module Class", "short");
  ASSERT_TRUE(factory->registerClass(&shortInfo, createWithContext, nullptr));
  ASSERT_EQ(factory->countClasses(), 26);

  for (int i = 0; i < 25; ++i)
  {
    PClassInfo2 info;
    ASSERT_EQ(factory->getClassInfo2(i, &info), kResultOk);
    EXPECT_EQ(std::string(info.name), std::to_string(i));
  }
  PClassInfo2 converted;
  ASSERT_EQ(factory->getClassInfo2(25, &converted), kResultOk);
  EXPECT_STREQ(converted.name, "short");
  EXPECT_EQ(converted.subCategories[0], 0);

  // The create function of the matching class runs, with its own context.
  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(FUID::fromWords(0x1000u + 17, 0, 0, 0).bytes()),
                                    reinterpret_cast<FIDString>(FUnknown::iid), &obj),
            kResultOk);
  // The id 0x1000 + 17 was registered in pass 17, so the context must be element 17. A mix-up of
  // entries while the table grew would show here.
  EXPECT_EQ(gLastContext, &contexts[17]);
  static_cast<FUnknown*>(obj)->release();
  EXPECT_EQ(factory->release(), 0u);
}

namespace
{
// Storage that refuses to grow beyond its first table.
struct TightFactory : CPluginFactory
{
  TightFactory() : CPluginFactory(PFactoryInfo()) {}
  void* reallocTable(void* table, std::size_t bytes) override
  {
    // A null table means the first allocation, which goes to the base class. A non-null table
    // means growth, which fails without touching the old block, so the entries already stored stay
    // readable.
    return table ? nullptr : CPluginFactory::reallocTable(table, bytes);
  }
};
}  // namespace

TEST(FactoryRegister, FailedGrowthRegistersNothing)
{
  auto* factory = new TightFactory;
  // Ten registrations fill the first table exactly, so the next one is the first that needs
  // reallocTable to grow it.
  for (int i = 0; i < 10; ++i)
  {
    const PClassInfo2 info = makeClassInfo(FUID::fromWords(i, 0, 0, 0), std::to_string(i).c_str());
    ASSERT_TRUE(factory->registerClass(&info, createInstance)) << i;
  }
  const PClassInfo2 eleventh = makeClassInfo(FUID::fromWords(10, 0, 0, 0), "10");
  EXPECT_FALSE(factory->registerClass(&eleventh, createInstance));
  // The failed call must leave the count at 10. Index 9 still answers with its record and index 10
  // is rejected as out of range.
  EXPECT_EQ(factory->countClasses(), 10);
  PClassInfo2 info;
  ASSERT_EQ(factory->getClassInfo2(9, &info), kResultOk);
  EXPECT_STREQ(info.name, "9");
  EXPECT_EQ(factory->getClassInfo2(10, &info), kInvalidArgument);
  EXPECT_EQ(factory->release(), 0u);
}

TEST(FactoryLifetime, LastReleaseClearsTheGlobalPointer)
{
  auto* factory = new CPluginFactory(PFactoryInfo());
  // The global is a plain pointer without a reference of its own: the addRef two lines below goes
  // from 1 to 2. It must be reset when the factory dies, or it would dangle.
  gPluginFactory = factory;
  IPluginFactory* asHost = factory;
  EXPECT_EQ(asHost->addRef(), 2u);
  EXPECT_EQ(asHost->release(), 1u);
  EXPECT_EQ(gPluginFactory, factory);
  EXPECT_EQ(asHost->release(), 0u);
  EXPECT_EQ(gPluginFactory, nullptr);

  // A factory that is not the live one leaves the pointer alone.
  auto* live = new CPluginFactory(PFactoryInfo());
  auto* other = new CPluginFactory(PFactoryInfo());
  gPluginFactory = live;
  // Destroying other must clear the global only if it points to other itself. Here it points to
  // live, which still has its reference and must stay reachable until its own last release.
  EXPECT_EQ(other->release(), 0u);
  EXPECT_EQ(gPluginFactory, live);
  EXPECT_EQ(live->release(), 0u);
  EXPECT_EQ(gPluginFactory, nullptr);
}

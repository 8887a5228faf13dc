// The factory as a host sees it, through the module's exports only.

#include "HostModule.h"

#include "vst3/abi/vst3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
// Tests the plug-in factory through the functions a loaded module exports. The fixture enters the
// module, takes the factory and queries it for its third interface version, which gives two
// counted references to one object; the tests borrow these. A test that releases one early sets
// its pointer to null, so that TearDown does not release it again. The tests at the end work
// without the fixture and follow how entries and open handles together keep the module loaded.
class FactoryTest : public ::testing::Test
{
protected:
  // The order matters: the module is entered before its factory is requested. A failed ASSERT
  // returns at once and leaves the later pointers null.
  void SetUp() override
  {
    ASSERT_NE(module.Handle(), nullptr) << dlerror();
    ASSERT_NE(module.getFactory, nullptr);
    ASSERT_TRUE(module.entry(module.Handle()));
    factory = module.getFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
  }
  // Runs even when SetUp failed halfway, hence the null checks. The references go first, because
  // releasing them runs code in the module that exit lets go of.
  void TearDown() override
  {
    if (factory3) factory3->release();
    if (factory) factory->release();
    if (module.exit) module.exit();
  }

  // Checks the half-open byte range from `from` up to but not including `to`; by default it runs
  // to the end of the record, padding included.
  template <class Record>
  static bool AllZero(const Record& r, size_t from, size_t to = sizeof(Record))
  {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (size_t i = from; i < to; ++i)
      if (bytes[i]) return false;
    return true;
  }

  HostModule module;
  IPluginFactory* factory = nullptr;
  IPluginFactory3* factory3 = nullptr;
};

// Copies up to the terminating zero, so the text must have one. The result can be compared with
// u"" literals.
std::u16string Wide(const char16* text)
{
  std::u16string out;
  while (*text) out.push_back(static_cast<char16_t>(*text++));
  return out;
}
}  // namespace

TEST_F(FactoryTest, FactoryInfoNamesTheMaker)
{
  PFactoryInfo info;
  // The 0xAA fill makes any byte that the call leaves unwritten show up in the zero checks below.
  std::memset(static_cast<void*>(&info), 0xAA, sizeof(info));
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Talvor");
  // "Talvor" has six characters, so the range starts at its terminator and ends where the next
  // field begins.
  EXPECT_TRUE(AllZero(info, offsetof(PFactoryInfo, vendor) + 6, offsetof(PFactoryInfo, url)));
  EXPECT_STREQ(info.url, "www.talvor.audio");
  EXPECT_EQ(std::strchr(info.url, ':'), nullptr);  // a bare host name
  EXPECT_NE(std::strchr(info.email, '@'), nullptr);
  EXPECT_EQ(info.flags, 16);
  // A null record is accepted here, whereas the class info calls answer kInvalidArgument to one.
  EXPECT_EQ(factory->getFactoryInfo(nullptr), kResultOk);
}

TEST_F(FactoryTest, ClassInfoByteForByte)
{
  ASSERT_EQ(factory->countClasses(), 1);
  PClassInfo2 info;
  std::memset(static_cast<void*>(&info), 0xAA, sizeof(info));
  ASSERT_EQ(factory3->getClassInfo2(0, &info), kResultOk);

  const unsigned char cid[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                 0x54, 0x6C, 0x76, 0x72, 0x54, 0x76, 0x56, 0x6B};
  EXPECT_EQ(std::memcmp(info.cid, cid, 16), 0);
  EXPECT_EQ(std::memcmp(info.cid + 8, "TlvrTvVk", 8), 0);
  EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "TalvorVeskar");
  EXPECT_EQ(info.classFlags, 2u);
  EXPECT_STREQ(info.subCategories, "Fx|EQ");
  // The class record leaves the vendor empty; the maker's name is found in the factory info only.
  EXPECT_TRUE(AllZero(info, offsetof(PClassInfo2, vendor), offsetof(PClassInfo2, version)));
  EXPECT_STREQ(info.version, "1.0.1");
  EXPECT_STREQ(info.sdkVersion, "VST 3.5.2");
  // Every byte a text does not fill is zero.
  EXPECT_TRUE(AllZero(info, offsetof(PClassInfo2, category) + 18, offsetof(PClassInfo2, name)));
  // The numbers added to the offsets are text lengths: 18 for the category, 12 for the name and 9
  // for the SDK version. Each range therefore begins at the terminator.
  EXPECT_TRUE(AllZero(info, offsetof(PClassInfo2, name) + 12, offsetof(PClassInfo2, classFlags)));
  EXPECT_TRUE(AllZero(info, offsetof(PClassInfo2, sdkVersion) + 9));
}

TEST_F(FactoryTest, PlainClassInfoFillsOnlyItsFourFields)
{
  // The guard lies right behind the short record, so a call that wrote the longer PClassInfo2
  // through this pointer would overwrite its 0xAA bytes.
  struct Guarded
  {
    PClassInfo info;
    unsigned char guard[64];
  } g;
  std::memset(static_cast<void*>(&g), 0xAA, sizeof(g));
  ASSERT_EQ(factory->getClassInfo(0, &g.info), kResultOk);
  EXPECT_EQ(std::memcmp(g.info.cid, PluginClassId(), 16), 0);
  EXPECT_EQ(g.info.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(g.info.category, "Audio Module Class");
  EXPECT_STREQ(g.info.name, "TalvorVeskar");
  for (unsigned char b : g.guard) ASSERT_EQ(b, 0xAA);
}

TEST_F(FactoryTest, UnicodeTwin)
{
  PClassInfoW info;
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &info), kResultOk);
  EXPECT_EQ(Wide(info.name), u"TalvorVeskar");
  EXPECT_EQ(Wide(info.version), u"1.0.1");
  EXPECT_EQ(Wide(info.sdkVersion), u"VST 3.5.2");
  EXPECT_EQ(Wide(info.vendor), u"");
  EXPECT_TRUE(AllZero(info, offsetof(PClassInfoW, vendor), offsetof(PClassInfoW, version)));
  // The category and subcategories stay narrow strings even in the wide record, so they are
  // compared without Wide.
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.subCategories, "Fx|EQ");
  EXPECT_EQ(info.classFlags, 2u);
  EXPECT_EQ(std::memcmp(info.cid, PluginClassId(), 16), 0);
}

TEST_F(FactoryTest, BadIndicesAndNullRecordsWriteNothing)
{
  // Below the range, one past the single class, and far beyond it.
  for (int32 index : {-1, 1, 1000})
  {
    PClassInfo2 info2;
    std::memset(static_cast<void*>(&info2), 0x55, sizeof(info2));
    PClassInfo2 before = info2;
    // Both calls get the same prefilled memory, so the one memcmp at the end of the loop covers
    // the two of them.
    EXPECT_EQ(factory->getClassInfo(index, reinterpret_cast<PClassInfo*>(&info2)), kInvalidArgument) << index;
    EXPECT_EQ(factory3->getClassInfo2(index, &info2), kInvalidArgument) << index;
    PClassInfoW infoW;
    EXPECT_EQ(factory3->getClassInfoUnicode(index, &infoW), kInvalidArgument) << index;
    EXPECT_EQ(std::memcmp(&info2, &before, sizeof(info2)), 0);
  }
  EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory3->getClassInfo2(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory3->getClassInfoUnicode(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory3->setHostContext(nullptr), kNotImplemented);
}

TEST_F(FactoryTest, QueryInterfaceAnswersTheFactoryVersions)
{
  for (const int8* iid : {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid})
  {
    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(iid, &obj), kResultOk);
    // One object answers for all four versions, at one address. Each successful query adds a
    // reference, which the next line gives back.
    EXPECT_EQ(obj, factory);
    static_cast<FUnknown*>(obj)->release();
  }
  // Starts non-null to prove that a refused query clears the pointer instead of leaving it as it
  // was.
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->queryInterface(Vst::IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(FactoryTest, OneLiveFactoryCountedAndRebuiltAfterFullRelease)
{
  // Gives up the fixture's second reference, so the count is 1 from here. getFactory then makes it
  // 2 and addRef 3, and the three releases bring it to 2, 1 and 0.
  factory3->release();
  factory3 = nullptr;
  IPluginFactory* again = module.getFactory();
  EXPECT_EQ(again, factory);
  EXPECT_EQ(factory->addRef(), 3u);
  EXPECT_EQ(factory->release(), 2u);
  EXPECT_EQ(again->release(), 1u);
  EXPECT_EQ(factory->release(), 0u);  // destroyed

  // The old pointer is dead after the last release. The new factory goes into the fixture's member
  // so that TearDown releases it.
  factory = module.getFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->countClasses(), 1);
  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  EXPECT_STREQ(info.name, "TalvorVeskar");
  // A count of 2 after addRef shows that the rebuilt factory started with exactly one reference.
  EXPECT_EQ(factory->addRef(), 2u);
  EXPECT_EQ(factory->release(), 1u);
}

TEST_F(FactoryTest, CreateInstanceRefusesOtherIdsAndInterfaces)
{
  // The same class id in the COM byte layout of the Windows builds.
  const FUID comId = FUID::fromWords(0xF2AEE70D, 0x00DE4F4E, 0x546C7672, 0x5476566B, TUIDLayout::kCom);
  void* obj = reinterpret_cast<void*>(0x1);
  // The words are those of the real id, so only the byte order differs. The refusal shows that ids
  // are compared as raw bytes.
  EXPECT_EQ(factory->createInstance(comId.bytes(), Vst::IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  obj = reinterpret_cast<void*>(0x1);
  // Here the class id is right and only the interface is one that the instance does not offer.
  EXPECT_EQ(factory->createInstance(PluginClassId(), Vst::IConnectionPoint::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->createInstance(PluginClassId(), IPluginFactory::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(FactoryTest, CreatedInstanceHoldsOneReference)
{
  // Any of the three interfaces can be the first one asked for; a host need not start with the
  // component.
  for (const int8* iid : {Vst::IComponent::iid, Vst::IAudioProcessor::iid, Vst::IEditController::iid})
  {
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(PluginClassId(), iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    auto* unknown = static_cast<FUnknown*>(obj);
    EXPECT_EQ(unknown->addRef(), 2u);
    EXPECT_EQ(unknown->release(), 1u);
    // The last reference destroys the instance, so obj must not be used after this.
    EXPECT_EQ(unknown->release(), 0u);
  }
}

TEST_F(FactoryTest, InstancesOutliveTheFactory)
{
  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(PluginClassId(), Vst::IComponent::iid, &obj), kResultOk);
  auto* component = static_cast<Vst::IComponent*>(obj);
  factory3->release();
  factory3 = nullptr;
  // The factory's last reference is gone, yet the component must go on working. It is released
  // before the test ends, because TearDown then calls the module's exit.
  factory->release();
  factory = nullptr;
  EXPECT_EQ(component->initialize(nullptr), kResultOk);
  EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kInput), 1);
  EXPECT_EQ(component->terminate(), kResultOk);
  EXPECT_EQ(component->release(), 0u);
}

TEST_F(FactoryTest, InstancesFromSeveralThreadsAtOnce)
{
  constexpr int kThreads = 8, kPerThread = 6;
  // Threads report through this counter rather than through assertions. It must reach 8 * 6 = 48,
  // so a single failed creation or initialisation fails the test.
  std::atomic<int> created{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i)
      {
        void* obj = nullptr;
        if (factory->createInstance(PluginClassId(), Vst::IComponent::iid, &obj) == kResultOk && obj)
        {
          auto* component = static_cast<Vst::IComponent*>(obj);
          if (component->initialize(nullptr) == kResultOk && component->getBusCount(Vst::kAudio, Vst::kOutput) == 4)
            ++created;
          // Cleans up even when initialize failed, so each created instance is released in the
          // thread that made it.
          component->terminate();
          component->release();
        }
      }
    });
  // Joining comes first, since the threads use the fixture's factory and the local counter by
  // reference.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(created.load(), kThreads * kPerThread);
}

TEST(ModuleEntryTest, EntriesHoldTheModuleUntilTheLastExit)
{
  {
    HostModule module;
    ASSERT_NE(module.Handle(), nullptr) << dlerror();
    // With no handle the entry succeeds but adds no hold, so Close alone unloads the module below.
    EXPECT_TRUE(module.entry(nullptr));  // holds nothing
    EXPECT_TRUE(module.exit());
    module.Close();
    EXPECT_FALSE(module.IsLoaded());
  }
  HostModule first;
  ASSERT_TRUE(first.entry && first.exit);
  EXPECT_TRUE(first.entry(first.Handle()));
  EXPECT_TRUE(first.entry(first.Handle()));
  EXPECT_TRUE(first.exit());  // one entry left
  // Close gives up only this object's own handle; the entry that is left keeps the module in the
  // process.
  first.Close();
  EXPECT_TRUE(first.IsLoaded());  // the entries still hold it

  // Opening the module again supplies a handle through which the remaining entry can be ended.
  // That handle is then all that keeps the module loaded, until Close.
  HostModule second;
  EXPECT_TRUE(second.exit());  // the last exit lets go of everything
  EXPECT_TRUE(second.IsLoaded());
  second.Close();
  EXPECT_FALSE(second.IsLoaded());
}

TEST(ModuleEntryTest, OnlyTheEntryPointsAreExported)
{
  HostModule module;
  ASSERT_NE(module.Handle(), nullptr);
  // Finding this name shows that lookups through the handle work, which gives the two null results
  // below their meaning.
  EXPECT_NE(dlsym(module.Handle(), "GetPluginFactory"), nullptr);
  EXPECT_EQ(dlsym(module.Handle(), "_ZN12TalvorVeskarC1E17IPlugInstanceInfo"), nullptr);
  EXPECT_EQ(dlsym(module.Handle(), "gPluginFactory"), nullptr);
}

// The single-object effect through the interface pointers a host holds.

#include "../common/HostObjects.h"
#include "vst3/vst3.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Counts instances and records what reached the controller's state hooks.
struct TestEffect : SingleComponentEffect
{
  static int live;
  IBStream* savedTo = nullptr;
  IBStream* restoredFrom = nullptr;

  TestEffect() { ++live; }
  ~TestEffect() override { --live; }

  tresult getEditorState(IBStream* state) override
  {
    savedTo = state;
    return kResultOk;
  }
  tresult setEditorState(IBStream* state) override
  {
    restoredFrom = state;
    return kResultOk;
  }
};
int TestEffect::live = 0;

template <class I>
I* query(FUnknown* from)
{
  void* obj = nullptr;
  return from->queryInterface(I::iid, &obj) == kResultOk ? static_cast<I*>(obj) : nullptr;
}

class Effect : public ::testing::Test
{
protected:
  void SetUp() override
  {
    TestEffect::live = 0;
    effect = new TestEffect;
    component = effect;  // the creation reference, held as the host holds it
  }
  void TearDown() override
  {
    if (component)
    {
      EXPECT_EQ(component->release(), 0u);
    }
    EXPECT_EQ(TestEffect::live, 0);
  }

  TestEffect* effect = nullptr;
  IComponent* component = nullptr;
};
}  // namespace

TEST_F(Effect, StateSlotsAnswerPerInterface)
{
  IEditController* controller = query<IEditController>(component);
  ASSERT_NE(controller, nullptr);
  host::NullStream stream;

  EXPECT_EQ(component->getState(&stream), kNotImplemented);
  EXPECT_EQ(component->setState(&stream), kNotImplemented);
  EXPECT_EQ(effect->savedTo, nullptr);
  EXPECT_EQ(effect->restoredFrom, nullptr);

  EXPECT_EQ(controller->getState(&stream), kResultOk);
  EXPECT_EQ(effect->savedTo, &stream);
  EXPECT_EQ(effect->restoredFrom, nullptr);
  EXPECT_EQ(controller->setState(&stream), kResultOk);
  EXPECT_EQ(effect->restoredFrom, &stream);
  EXPECT_EQ(controller->setComponentState(&stream), kNotImplemented);
  controller->release();
}

TEST_F(Effect, QueryInterfaceTable)
{
  struct Row
  {
    const char* name;
    const int8* iid;
    void* expected;  // null: refused
  };
  const Row rows[] = {
    {"FUnknown", FUnknown::iid, static_cast<FObject*>(effect)},
    {"IDependent", IDependent::iid, static_cast<IDependent*>(effect)},
    {"FObject", FObject::iid, static_cast<FObject*>(effect)},
    {"IPluginBase", IPluginBase::iid, static_cast<IPluginBase*>(static_cast<IComponent*>(effect))},
    {"IComponent", IComponent::iid, static_cast<IComponent*>(effect)},
    {"IAudioProcessor", IAudioProcessor::iid, static_cast<IAudioProcessor*>(effect)},
    {"IEditController", IEditController::iid, static_cast<IEditController*>(effect)},
    {"IEditController2", IEditController2::iid, static_cast<IEditController2*>(effect)},
    {"IConnectionPoint", IConnectionPoint::iid, nullptr},
    {"IUnitInfo", IUnitInfo::iid, nullptr},
    {"IPluginFactory", IPluginFactory::iid, nullptr},
    {"IPlugView", IPlugView::iid, nullptr},
  };
  // Every branch gives the same answers.
  FUnknown* branches[] = {component, static_cast<IAudioProcessor*>(effect), static_cast<IEditController*>(effect),
                          static_cast<IEditController2*>(effect)};
  for (FUnknown* from : branches)
    for (const Row& row : rows)
    {
      SCOPED_TRACE(row.name);
      void* obj = this;
      const tresult result = from->queryInterface(row.iid, &obj);
      EXPECT_EQ(obj, row.expected);
      if (row.expected)
      {
        ASSERT_EQ(result, kResultOk);
        EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 1u);  // the query added one reference
      }
      else
        EXPECT_EQ(result, kNoInterface);
    }
  EXPECT_EQ(component->queryInterface(IComponent::iid, nullptr), kInvalidArgument);
}

TEST_F(Effect, OneCountForAllBranches)
{
  IEditController* controller = query<IEditController>(component);
  IAudioProcessor* processor = query<IAudioProcessor>(controller);
  ASSERT_TRUE(controller && processor);
  EXPECT_EQ(processor->release(), 2u);
  EXPECT_EQ(component->addRef(), 3u);
  EXPECT_EQ(controller->release(), 2u);
  EXPECT_EQ(controller->release(), 1u);
  EXPECT_EQ(TestEffect::live, 1);
}

TEST_F(Effect, InitializeTwiceAndTerminate)
{
  host::HostApplication app;
  EXPECT_EQ(component->initialize(&app), kResultOk);
  EXPECT_EQ(app.refs.load(), 2u);
  EXPECT_EQ(effect->getHostContext(), &app);

  host::HostApplication second;
  EXPECT_EQ(component->initialize(&second), kResultFalse);
  EXPECT_EQ(second.refs.load(), 1u);
  EXPECT_EQ(effect->getHostContext(), &app);

  // initialize is shared by both branches.
  IEditController* controller = query<IEditController>(component);
  EXPECT_EQ(controller->initialize(&second), kResultFalse);

  EXPECT_EQ(controller->terminate(), kResultOk);
  EXPECT_EQ(app.refs.load(), 1u);
  EXPECT_EQ(effect->getHostContext(), nullptr);
  EXPECT_EQ(component->initialize(&second), kResultOk);
  EXPECT_EQ(second.refs.load(), 2u);
  EXPECT_EQ(component->terminate(), kResultOk);
  EXPECT_EQ(second.refs.load(), 1u);

  // Without a context the instance is initialised just the same.
  EXPECT_EQ(component->initialize(nullptr), kResultOk);
  EXPECT_EQ(component->initialize(&second), kResultFalse);
  EXPECT_EQ(second.refs.load(), 1u);
  EXPECT_EQ(effect->getHostContext(), nullptr);
  EXPECT_EQ(component->terminate(), kResultOk);
  controller->release();
}

TEST_F(Effect, TerminateEmptiesParametersAndBuses)
{
  effect->addAudioInput("input", SpeakerArr::kStereo);
  effect->addAudioOutput("main output", SpeakerArr::kStereo);
  effect->addParameter(new Parameter("Preset", 0x70727374));
  ASSERT_EQ(component->initialize(nullptr), kResultOk);
  EXPECT_EQ(component->terminate(), kResultOk);
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 0);
  EXPECT_EQ(effect->getParameterCount(), 0);
}

TEST_F(Effect, ComponentHandlerIsKeptReplacedAndReleased)
{
  IEditController* controller = query<IEditController>(component);
  host::RecordingHandler first, second;
  first.offersHandler2 = true;

  EXPECT_EQ(controller->setComponentHandler(&first), kResultOk);
  EXPECT_EQ(first.refs.load(), 3u);  // the handler and its second interface
  EXPECT_EQ(effect->getComponentHandler(), &first);

  EXPECT_EQ(controller->setComponentHandler(&first), kResultOk);  // again: still held once
  EXPECT_EQ(first.refs.load(), 3u);

  EXPECT_EQ(controller->setComponentHandler(&second), kResultOk);
  EXPECT_EQ(first.refs.load(), 1u);
  EXPECT_EQ(second.refs.load(), 2u);

  EXPECT_EQ(controller->setComponentHandler(nullptr), kResultOk);
  EXPECT_EQ(second.refs.load(), 1u);
  EXPECT_EQ(effect->getComponentHandler(), nullptr);

  EXPECT_EQ(controller->setComponentHandler(&first), kResultOk);
  EXPECT_EQ(controller->terminate(), kResultOk);
  EXPECT_EQ(first.refs.load(), 1u);
  controller->release();
}

TEST(EffectLifetime, ReleaseWithoutTerminateDropsHostReferences)
{
  host::HostApplication app;
  host::RecordingHandler handler;
  handler.offersHandler2 = true;
  IComponent* component = new TestEffect;
  IEditController* controller = query<IEditController>(component);
  ASSERT_EQ(component->initialize(&app), kResultOk);
  ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
  controller->release();
  EXPECT_EQ(component->release(), 0u);
  EXPECT_EQ(app.refs.load(), 1u);
  EXPECT_EQ(handler.refs.load(), 1u);
}

TEST_F(Effect, EditsReachTheHandlerOnlyWhenThereIsOne)
{
  EXPECT_EQ(effect->beginEdit(3), kResultFalse);
  EXPECT_EQ(effect->performEdit(3, 0.25), kResultFalse);
  EXPECT_EQ(effect->endEdit(3), kResultFalse);

  host::RecordingHandler handler;
  handler.offersHandler2 = true;
  IEditController* controller = query<IEditController>(component);
  controller->setComponentHandler(&handler);
  EXPECT_EQ(effect->beginEdit(3), kResultOk);
  EXPECT_EQ(effect->performEdit(4, 0.25), kResultOk);
  EXPECT_EQ(handler.log.back(), "perform 4");
  EXPECT_EQ(handler.values, std::vector<double>{0.25});
  EXPECT_EQ(effect->endEdit(5), kResultOk);
  EXPECT_EQ(handler.Joined(), "begin 3; perform 4; end 5");
  controller->terminate();
  controller->release();
}

TEST_F(Effect, BusesAsTheHostReadsThem)
{
  effect->addAudioInput("input", SpeakerArr::kStereo);
  effect->addAudioOutput(TV_STR16("main output"), SpeakerArr::k71Cine);

  EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);

  struct Row
  {
    BusDirection dir;
    const char16_t* name;
    int32 channels;
  };
  const Row rows[] = {{kInput, u"input", 2}, {kOutput, u"main output", 8}};
  for (const Row& row : rows)
  {
    BusInfo info{};
    ASSERT_EQ(component->getBusInfo(kAudio, row.dir, 0, info), kResultOk);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, row.dir);
    EXPECT_EQ(info.channelCount, row.channels);
    EXPECT_EQ(host::u16(info.name), row.name);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
  }

  struct Missing
  {
    MediaType type;
    BusDirection dir;
    int32 index;
  };
  const Missing missing[] = {{kAudio, kInput, 1}, {kAudio, kOutput, -1}, {kEvent, kInput, 0}, {kAudio, 2, 0}};
  for (const Missing& m : missing)
  {
    BusInfo info{};
    info.channelCount = 77;
    EXPECT_EQ(component->getBusInfo(m.type, m.dir, m.index, info), kResultFalse);
    EXPECT_EQ(info.channelCount, 77);
    EXPECT_EQ(component->activateBus(m.type, m.dir, m.index, 1), kResultFalse);
  }
}

TEST_F(Effect, BusActivationAndArrangement)
{
  effect->addAudioInput("in", SpeakerArr::kStereo);
  effect->addAudioOutput("out", SpeakerArr::kMono, kAux, 0);
  IAudioProcessor* processor = query<IAudioProcessor>(component);

  EXPECT_FALSE(effect->getAudioInput(0)->isActive());  // default-active is only a hint
  EXPECT_EQ(component->activateBus(kAudio, kInput, 0, 1), kResultOk);
  EXPECT_TRUE(effect->getAudioInput(0)->isActive());
  EXPECT_FALSE(effect->getAudioOutput(0)->isActive());
  EXPECT_EQ(component->activateBus(kAudio, kInput, 0, 0), kResultOk);
  EXPECT_FALSE(effect->getAudioInput(0)->isActive());

  SpeakerArrangement arr = 0;
  EXPECT_EQ(processor->getBusArrangement(kOutput, 0, arr), kResultOk);
  EXPECT_EQ(arr, SpeakerArr::kMono);
  EXPECT_EQ(processor->getBusArrangement(kOutput, 1, arr), kResultFalse);

  BusInfo info{};
  component->getBusInfo(kAudio, kOutput, 0, info);
  EXPECT_EQ(info.busType, kAux);
  EXPECT_EQ(info.flags, 0u);

  // The adapter rebuilds a bus by removing it and declaring a new one.
  EXPECT_TRUE(effect->removeAudioBus(kOutput, 0));
  EXPECT_FALSE(effect->removeAudioBus(kOutput, 0));
  effect->addAudioOutput("Output", SpeakerArr::kStereo);
  EXPECT_EQ(effect->getAudioBusCount(kOutput), 1);
  EXPECT_EQ(effect->getAudioOutput(0)->getChannelCount(), 2);
  EXPECT_FALSE(effect->getAudioOutput(0)->isActive());
  effect->removeAudioBusses();
  EXPECT_EQ(effect->getAudioBusCount(kInput) + effect->getAudioBusCount(kOutput), 0);
  processor->release();
}

TEST_F(Effect, LongBusNameIsCutToFitWithItsTerminator)
{
  const std::string longName(300, 'n');
  effect->addAudioInput(longName.c_str(), SpeakerArr::kStereo);
  BusInfo info{};
  ASSERT_EQ(component->getBusInfo(kAudio, kInput, 0, info), kResultOk);
  EXPECT_EQ(host::u16(info.name), std::u16string(127, u'n'));
}

TEST_F(Effect, ParametersInRegistrationOrder)
{
  auto* bypass = new StringListParameter(
    "Bypass", 0x62706173, nullptr, ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass);
  bypass->appendString("off");
  bypass->appendString("on");
  effect->addParameter(new Parameter("Preset", 0x70727374, nullptr, 0., 1, ParameterInfo::kIsProgramChange));
  effect->addParameter(bypass);
  effect->addParameter(new RangeParameter("Gain Low", 0, "dB", -60., 20., 0.));

  IEditController* controller = query<IEditController>(component);
  ASSERT_EQ(controller->getParameterCount(), 3);
  const struct
  {
    ParamID id;
    const char16_t* title;
    int32 stepCount;
    int32 flags;
  } expected[] = {{0x70727374, u"Preset", 1, 0x8000}, {0x62706173, u"Bypass", 1, 0x10009}, {0, u"Gain Low", 0, 1}};
  for (int32 i = 0; i < 3; ++i)
  {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
    EXPECT_EQ(info.id, expected[i].id);
    EXPECT_EQ(host::u16(info.title), expected[i].title);
    EXPECT_EQ(info.stepCount, expected[i].stepCount);
    EXPECT_EQ(info.flags, expected[i].flags);
    EXPECT_EQ(info.unitId, kRootUnitId);
  }
  ParameterInfo info{};
  EXPECT_EQ(controller->getParameterInfo(3, info), kResultFalse);
  EXPECT_EQ(controller->getParameterInfo(-1, info), kResultFalse);

  // The default conversions come from the parameter objects.
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.75);  // 0 dB in -60..20
  EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(0, 0.5), -20.);
  EXPECT_EQ(controller->setParamNormalized(0x62706173, 1.), kResultOk);
  EXPECT_EQ(controller->getParamNormalized(0x62706173), 1.);
  String128 text;
  EXPECT_EQ(controller->getParamStringByValue(0x62706173, 0.2, text), kResultOk);
  EXPECT_EQ(host::u16(text), u"off");
  ParamValue value = -1.;
  TChar on[] = TV_STR16("on");
  EXPECT_EQ(controller->getParamValueByString(0x62706173, on, value), kResultOk);
  EXPECT_EQ(value, 1.);

  // Unknown ids.
  EXPECT_EQ(controller->setParamNormalized(99, 0.5), kResultFalse);
  EXPECT_EQ(controller->getParamNormalized(99), 0.);
  EXPECT_EQ(controller->normalizedParamToPlain(99, 0.3), 0.3);
  EXPECT_EQ(controller->plainParamToNormalized(99, 7.), 7.);
  EXPECT_EQ(controller->getParamStringByValue(99, 0.5, text), kResultFalse);
  EXPECT_EQ(controller->getParamValueByString(99, on, value), kResultFalse);
  controller->release();
}

TEST_F(Effect, RemainingDefaults)
{
  IAudioProcessor* processor = query<IAudioProcessor>(component);
  IEditController* controller = query<IEditController>(component);
  IEditController2* controller2 = query<IEditController2>(component);

  TUID cid;
  EXPECT_EQ(component->getControllerClassId(cid), kNotImplemented);
  EXPECT_EQ(component->setIoMode(kSimple), kNotImplemented);
  RoutingInfo in{}, out{};
  EXPECT_EQ(component->getRoutingInfo(in, out), kNotImplemented);
  EXPECT_EQ(component->setActive(1), kResultOk);

  EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
  EXPECT_EQ(processor->getLatencySamples(), 0u);
  EXPECT_EQ(processor->getTailSamples(), kNoTail);
  EXPECT_EQ(processor->setProcessing(1), kNotImplemented);
  ProcessSetup setup{kOffline, kSample64, 512, 96000.};
  EXPECT_EQ(processor->setupProcessing(setup), kResultOk);

  EXPECT_EQ(controller->createView(ViewType::kEditor), nullptr);
  EXPECT_EQ(controller2->setKnobMode(kLinearMode), kResultOk);
  EXPECT_EQ(controller2->openHelp(0), kResultFalse);
  EXPECT_EQ(controller2->openAboutBox(1), kResultFalse);

  processor->release();
  controller->release();
  controller2->release();
}

namespace
{
// Shaped like the framework's adapter: another polymorphic base first, then
// IUnitInfo answered by the derived class, then the effect.
struct FrameworkBase
{
  virtual ~FrameworkBase() = default;
  std::string state = "framework";
};

struct AdapterShape : FrameworkBase, IUnitInfo, SingleComponentEffect
{
  static int live;
  AdapterShape() { ++live; }
  ~AdapterShape() override { --live; }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (obj && iid && FUnknownPrivate::iidEqual(iid, IUnitInfo::iid))
    {
      addRef();
      *obj = static_cast<IUnitInfo*>(this);
      return kResultOk;
    }
    return SingleComponentEffect::queryInterface(iid, obj);
  }
  uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
  uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }

  int32 PLUGIN_API getUnitCount() override { return 1; }
  tresult PLUGIN_API getUnitInfo(int32, UnitInfo&) override { return kResultFalse; }
  int32 PLUGIN_API getProgramListCount() override { return 0; }
  tresult PLUGIN_API getProgramListInfo(int32, ProgramListInfo&) override { return kResultFalse; }
  tresult PLUGIN_API getProgramName(ProgramListID, int32, String128) override { return kResultFalse; }
  tresult PLUGIN_API getProgramInfo(ProgramListID, int32, CString, String128) override { return kNotImplemented; }
  tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kNotImplemented; }
  tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override { return kNotImplemented; }
  UnitID PLUGIN_API getSelectedUnit() override { return 0; }
  tresult PLUGIN_API selectUnit(UnitID) override { return kNotImplemented; }
  tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) override { return kNotImplemented; }
  tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return kNotImplemented; }
};
int AdapterShape::live = 0;
}  // namespace

TEST(EffectAdapter, DerivedInterfaceSharesTheCountAndDestroysTheWhole)
{
  AdapterShape::live = 0;
  // As a factory create function would hand it over.
  FUnknown* created = static_cast<IAudioProcessor*>(new AdapterShape);
  IUnitInfo* units = query<IUnitInfo>(created);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->getUnitCount(), 1);
  IComponent* component = query<IComponent>(units);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(query<IUnitInfo>(component), units);
  EXPECT_EQ(units->release(), 3u);
  EXPECT_EQ(created->release(), 2u);
  EXPECT_EQ(component->release(), 1u);
  EXPECT_EQ(AdapterShape::live, 1);
  EXPECT_EQ(units->release(), 0u);  // through the derived class's own branch
  EXPECT_EQ(AdapterShape::live, 0);
}

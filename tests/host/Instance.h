#pragma once
// One plug-in instance as a host holds it: the module, the factory, and the
// interface pointers of the object, plus helpers to run audio blocks.

#include "HostModule.h"
#include "../common/HostObjects.h"
#include "../common/ProcessBlock.h"
#include "../common/Signals.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace host
{
struct Instance
{
  Instance()
  {
    EXPECT_NE(module.Handle(), nullptr) << dlerror();
    if (!module.Handle()) return;
    module.entry(module.Handle());
    factory = module.getFactory();
    void* obj = nullptr;
    EXPECT_EQ(factory->createInstance(PluginClassId(), Vst::IComponent::iid, &obj), kResultOk);
    component = static_cast<Vst::IComponent*>(obj);
    component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller));
    component->queryInterface(Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units));
  }
  ~Instance()
  {
    if (units) units->release();
    if (controller) controller->release();
    if (processor) processor->release();
    if (component)
    {
      EXPECT_EQ(component->release(), 0u);
    }
    if (factory) factory->release();
    if (module.exit) module.exit();
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // initialize, activate every bus, stereo in with four stereo outs, set up and activate.
  void Start(double sampleRate = 44100.0, int maxBlock = 512, int32 sampleSize = Vst::kSample64)
  {
    ASSERT_EQ(component->initialize(&app), kResultOk);
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    for (int32 b = 0; b < component->getBusCount(Vst::kAudio, Vst::kOutput); ++b)
      component->activateBus(Vst::kAudio, Vst::kOutput, b, true);
    component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    Setup(sampleRate, maxBlock, sampleSize);
    ASSERT_EQ(component->setActive(true), kResultOk);
  }
  void Setup(double sampleRate, int maxBlock, int32 sampleSize = Vst::kSample64)
  {
    Vst::ProcessSetup setup{Vst::kRealtime, sampleSize, maxBlock, sampleRate};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    this->sampleSize = sampleSize;
  }
  void Stop()
  {
    component->setActive(false);
    controller->setComponentHandler(nullptr);
    component->terminate();
  }

  template <class Sample>
  using Block = ProcessBlock<Sample>;

  template <class Sample>
  void Run(Block<Sample>& block)
  {
    ASSERT_EQ(processor->process(block.data), kResultOk);
  }
  // A block that carries parameter changes, the way automating hosts send values; they are used up.
  template <class Sample>
  void Run(Block<Sample>& block, ParamChanges& changes)
  {
    block.data.inputParameterChanges = &changes;
    Run(block);
    block.data.inputParameterChanges = nullptr;
    changes.Clear();
  }

  // Silent blocks until every glide has come to rest.
  void Settle(int frames = 512, int blocks = 200)
  {
    Block<double> silence(frames);
    for (int i = 0; i < blocks; ++i) Run(silence);
  }

  HostModule module;
  IPluginFactory* factory = nullptr;
  Vst::IComponent* component = nullptr;
  Vst::IAudioProcessor* processor = nullptr;
  Vst::IEditController* controller = nullptr;
  Vst::IUnitInfo* units = nullptr;
  HostApplication app;
  RecordingHandler handler;
  int32 sampleSize = Vst::kSample64;
};

// Uniform noise within +-0.5 on both inputs, the same for a seed whatever the sample type.
template <class Sample>
void FillNoise(Instance::Block<Sample>& block, unsigned seed)
{
  tvtest::Noise<> noise(seed, 0.5);
  for (auto& ch : block.in) noise.Fill(ch);
}
}  // namespace host

#pragma once
// One plug-in instance as a host holds it: the module, the factory, and the
// interface pointers of the object, plus helpers to run audio blocks.

#include "HostModule.h"
#include "HostObjects.h"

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

  // Four stereo pairs out; nOutBuses of them handed to the host.
  template <class Sample>
  struct Block
  {
    explicit Block(int frames, int nOutBuses = 4) : n(frames), in(2, std::vector<Sample>(frames)),
      out(8, std::vector<Sample>(frames, Sample(-7)))
    {
      for (int c = 0; c < 2; ++c) inPtr[c] = in[c].data();
      for (int c = 0; c < 8; ++c) outPtr[c] = out[c].data();
      inBus.numChannels = 2;
      inBus.silenceFlags = 0;
      SetBuffers(inBus, inPtr);
      for (int b = 0; b < nOutBuses; ++b)
      {
        outBus[b].numChannels = 2;
        outBus[b].silenceFlags = 0;
        SetBuffers(outBus[b], outPtr + 2 * b);
      }
      data.processMode = Vst::kRealtime;
      data.symbolicSampleSize = sizeof(Sample) == 8 ? Vst::kSample64 : Vst::kSample32;
      data.numSamples = frames;
      data.numInputs = 1;
      data.numOutputs = nOutBuses;
      data.inputs = &inBus;
      data.outputs = outBus;
      data.inputParameterChanges = nullptr;
      data.outputParameterChanges = nullptr;
      data.inputEvents = nullptr;
      data.outputEvents = nullptr;
      data.processContext = nullptr;
    }
    static void SetBuffers(Vst::AudioBusBuffers& bus, Sample** ptrs)
    {
      if constexpr (sizeof(Sample) == 8)
        bus.channelBuffers64 = ptrs;
      else
        bus.channelBuffers32 = ptrs;
    }
    int n;
    std::vector<std::vector<Sample>> in, out;
    Sample* inPtr[2];
    Sample* outPtr[8];
    Vst::AudioBusBuffers inBus;
    Vst::AudioBusBuffers outBus[4];
    Vst::ProcessData data;
  };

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
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-0.5, 0.5);
  for (auto& ch : block.in)
    for (auto& s : ch) s = static_cast<Sample>(dist(rng));
}
}  // namespace host

// Audio blocks must not allocate: after the processing set-up, process()
// through the adapter takes no memory, whatever the block holds. Its own
// executable: it counts every allocation (AllocationCount.h).

#include "crossover/TalvorVeskar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../common/AllocationCount.h"

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// The object as a host holds it: buses active, set up, four stereo outputs.
template <class Sample>
struct Host
{
  Host(int maxBlock, int nOutBuses)
  {
    plug->initialize(nullptr);
    for (int32 b = 0; b < plug->getBusCount(kAudio, kOutput); ++b) plug->activateBus(kAudio, kOutput, b, true);
    plug->activateBus(kAudio, kInput, 0, true);
    ProcessSetup setup{kRealtime, sizeof(Sample) == 8 ? kSample64 : kSample32, maxBlock, 48000.0};
    EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
    plug->setActive(true);
    const int longest = 3 * maxBlock;
    for (int c = 0; c < 2; ++c)
    {
      in[c].assign(static_cast<size_t>(longest), Sample(0.25));
      inPtr[c] = in[c].data();
    }
    for (int c = 0; c < kNumOutputChannels; ++c)
    {
      out[c].assign(static_cast<size_t>(longest), Sample(0));
      outPtr[c] = out[c].data();
    }
    inBus.numChannels = 2;
    Buffers(inBus, inPtr);
    for (int b = 0; b < nOutBuses; ++b)
    {
      outBus[b].numChannels = 2;
      Buffers(outBus[b], outPtr + 2 * b);
    }
    data.processMode = kRealtime;
    data.symbolicSampleSize = sizeof(Sample) == 8 ? kSample64 : kSample32;
    data.numInputs = 1;
    data.numOutputs = nOutBuses;
    data.inputs = &inBus;
    data.outputs = outBus;
  }
  ~Host()
  {
    plug->setActive(false);
    plug->terminate();
  }
  static void Buffers(AudioBusBuffers& bus, Sample** p)
  {
    if constexpr (sizeof(Sample) == 8)
      bus.channelBuffers64 = p;
    else
      bus.channelBuffers32 = p;
  }
  void Process(int frames)
  {
    data.numSamples = frames;
    plug->process(data);
  }

  std::unique_ptr<TalvorVeskar> plug = std::make_unique<TalvorVeskar>(IPlugInstanceInfo());
  std::vector<Sample> in[2], out[kNumOutputChannels];
  Sample* inPtr[2];
  Sample* outPtr[kNumOutputChannels];
  AudioBusBuffers inBus{};
  AudioBusBuffers outBus[kNumOutputPairs]{};
  ProcessData data{};
};

// Blocks of the set-up's length and shorter, longer ones the adapter slices,
// glides that design inside the block, routes, bypasses and a block of none.
template <class Sample>
long AllocationsWhileProcessing(int maxBlock, int nOutBuses)
{
  Host<Sample> host(maxBlock, nOutBuses);
  struct Step
  {
    int param;  // -1: none, -2: host bypass on, -3: host bypass off
    double normalized;
    int frames;
  } steps[] = {
    {-1, 0, maxBlock},
    {kLowFreq, 0.7, maxBlock},  // the glide designs in the following blocks
    {-1, 0, 1},
    {kHighSlope, 1.0, 7},
    {kMidOut, 1.0, maxBlock},
    {kBypass, 1.0, maxBlock},
    {kBypass, 0.0, 3 * maxBlock},
    {-2, 0, maxBlock},
    {-3, 0, 0},
    {kHighFreq, 0.2, maxBlock / 2 + 1},
  };
  long total = 0;
  for (const Step& s : steps)
  {
    if (s.param >= 0)
      host.plug->setParamNormalized(static_cast<ParamID>(s.param), s.normalized);
    else if (s.param < -1)
      host.plug->setParamNormalized(IPlugVST3::kBypassParam, s.param == -2 ? 1.0 : 0.0);
    for (int repeat = 0; repeat < 4; ++repeat)
    {
      gAllocations = 0;
      gCounting = true;
      host.Process(s.frames);
      gCounting = false;
      total += gAllocations.load();
    }
  }
  return total;
}

TEST(ProcessAllocation, AudioBlocksAfterSetUpAllocateNothing)
{
  for (int maxBlock : {32, 512, 4096})
  {
    EXPECT_EQ(AllocationsWhileProcessing<float>(maxBlock, kNumOutputPairs), 0) << "32-bit, " << maxBlock;
    EXPECT_EQ(AllocationsWhileProcessing<double>(maxBlock, kNumOutputPairs), 0) << "64-bit, " << maxBlock;
    EXPECT_EQ(AllocationsWhileProcessing<float>(maxBlock, 1), 0) << "32-bit, main pair only, " << maxBlock;
  }
}

}  // namespace

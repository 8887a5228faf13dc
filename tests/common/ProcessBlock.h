#pragma once
// One audio block as a host hands it to process(): stereo in, four stereo
// pairs out in the host's sample type, no parameter changes, events or
// context until a test adds them. The outputs start at -7 so a sample the
// plug-in leaves unwritten shows. Shared by the Linux and Windows host tests.

#include "vst3/abi/vst3processor.h"

#include <vector>

namespace host
{
using namespace Steinberg;

template <class Sample>
void SetBuffers(Vst::AudioBusBuffers& bus, Sample** ptrs)
{
  if constexpr (sizeof(Sample) == 8)
    bus.channelBuffers64 = ptrs;
  else
    bus.channelBuffers32 = ptrs;
}

// The call's data over channels the caller holds: two in, 2 * nOutBuses out.
template <class Sample>
void WireProcessData(Vst::ProcessData& data, Vst::AudioBusBuffers& inBus, Vst::AudioBusBuffers* outBus, Sample** in,
                     Sample** out, int frames, int nOutBuses)
{
  inBus.numChannels = 2;
  inBus.silenceFlags = 0;
  SetBuffers(inBus, in);
  for (int b = 0; b < nOutBuses; ++b)
  {
    outBus[b].numChannels = 2;
    outBus[b].silenceFlags = 0;
    SetBuffers(outBus[b], out + 2 * b);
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

// A block that holds its own channels; nOutBuses of the four pairs are handed over.
template <class Sample>
struct ProcessBlock
{
  explicit ProcessBlock(int frames, int nOutBuses = 4)
    : n(frames), in(2, std::vector<Sample>(frames)), out(8, std::vector<Sample>(frames, Sample(-7)))
  {
    for (int c = 0; c < 2; ++c) inPtr[c] = in[c].data();
    for (int c = 0; c < 8; ++c) outPtr[c] = out[c].data();
    WireProcessData(data, inBus, outBus, inPtr, outPtr, frames, nOutBuses);
  }
  int n;
  std::vector<std::vector<Sample>> in, out;
  Sample* inPtr[2];
  Sample* outPtr[8];
  Vst::AudioBusBuffers inBus;
  Vst::AudioBusBuffers outBus[4];
  Vst::ProcessData data;
};
}  // namespace host

#pragma once
// Drives a plug-in object directly: sample rate through the set-up call,
// parameters through the framework, blocks through the audio routine.

#include "../common/Signals.h"
#include "Probe.h"

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

struct Harness
{
  explicit Harness(double sampleRate = 44100.0, int maxBlock = 512) { SetRate(sampleRate, maxBlock); }

  void SetRate(double sampleRate, int maxBlock = 512)
  {
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, maxBlock, sampleRate};
    plug->setupProcessing(setup);
  }

  // A plain value as a restored state would bring it: stored as is, then the change.
  void SetPlain(int idx, double value)
  {
    plug->GetParam(idx)->Set(value);
    plug->OnParamChange(idx);
  }
  void SetNormalized(int idx, double value)
  {
    plug->GetParam(idx)->SetNormalized(value);
    plug->OnParamChange(idx);
  }

  // Every stereo output pair of one block; in-place when asked.
  struct Block
  {
    std::array<std::vector<double>, 2> in;
    std::array<std::vector<double>, kNumOutputChannels> out;
  };
  Block Run(const std::array<std::vector<double>, 2>& input)
  {
    Block b;
    b.in = input;
    const int n = static_cast<int>(input[0].size());
    for (auto& ch : b.out) ch.assign(static_cast<size_t>(n), -7.0);
    double* in[2] = {b.in[0].data(), b.in[1].data()};
    double* out[kNumOutputChannels];
    for (int c = 0; c < kNumOutputChannels; ++c) out[c] = b.out[c].data();
    plug->ProcessDoubleReplacing(in, out, n);
    return b;
  }
  Block RunSilence(int n) { return Run({std::vector<double>(n), std::vector<double>(n)}); }
  void Settle(int n = 512, int blocks = 300)
  {
    for (int i = 0; i < blocks; ++i) RunSilence(n);
  }

  static std::array<std::vector<double>, 2> Noise(int n, unsigned seed)
  {
    tvtest::Noise<> noise(seed);
    std::array<std::vector<double>, 2> x;
    for (auto& ch : x)
    {
      ch.resize(static_cast<size_t>(n));
      noise.Fill(ch);
    }
    return x;
  }

  std::unique_ptr<TalvorVeskar> plug = std::make_unique<TalvorVeskar>(IPlugInstanceInfo());
  TalvorVeskarProbe probe{*plug};
};

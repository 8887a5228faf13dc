#pragma once
// Straightforward implementations of the two processing paths, written from
// their formulas, one sample at a time, for comparison with the library.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/Dsp.h"
#include "tests/common/Signals.h"

namespace dsptest
{

inline Dsp::Spec MakeSpec(int order, double cutoff)
{
  Dsp::Spec spec;
  spec.order = order;
  spec.sampleRate = 1.0;
  spec.cutoffFrequency = cutoff;
  return spec;
}

using tvtest::FirstDifference;
using tvtest::SameBits;

// Interleaved noise within +-1.
inline std::vector<double> Noise(size_t samples, uint32_t seed)
{
  std::vector<double> v(samples);
  tvtest::Noise<>(seed).Fill(v);
  return v;
}

// Where the filter's designed sections leave silence with `offset` entering each section.
inline long double SilenceFixedPoint(Dsp::Cascade const& f, long double offset)
{
  return tvtest::SilenceFixedPoint(
    f.GetNumSections(), [&](int s) -> Dsp::Coefficients const& { return f.Designed(s); }, offset);
}

// Plain path: per frame, per channel, sections in order;
//   w = ((a1*w1 + x) + a2*w2) + 1e-25,  y = (b0*w + b1*w1) + b2*w2.
// Reads the designed coefficients from the filter at every call, so a
// redesign between calls applies from the next sample on.
class PlainReference
{
public:
  explicit PlainReference(int channels) : mChannels(channels) {}

  void Process(Dsp::Cascade const& cascade, size_t frames, double* dest, int skip = 0)
  {
    const int sections = cascade.GetNumSections();
    mW1.resize(static_cast<size_t>(mChannels) * 8, 0.0);
    mW2.resize(static_cast<size_t>(mChannels) * 8, 0.0);
    for (size_t f = 0; f < frames; ++f)
    {
      for (int c = 0; c < mChannels; ++c)
      {
        double& sample = dest[f * (mChannels + skip) + c];
        double x = sample;
        for (int s = 0; s < sections; ++s)
        {
          Dsp::Coefficients const& k = cascade.Designed(s);
          double& w1 = mW1[c * 8 + s];
          double& w2 = mW2[c * 8 + s];
          double w = k.a1 * w1;
          w = w + x;
          w = w + k.a2 * w2;
          w = w + 1e-25;
          double y = k.b0 * w;
          y = y + k.b1 * w1;
          y = y + k.b2 * w2;
          w2 = w1;
          w1 = w;
          x = y;
        }
        sample = x;
      }
    }
  }

  double W1(int channel, int section) const { return mW1[channel * 8 + section]; }
  double W2(int channel, int section) const { return mW2[channel * 8 + section]; }

  // The once-a-block rule: a delay state that went non-finite starts again from silence.
  void ClearIfNotFinite()
  {
    bool finite = true;
    for (double w : mW1) finite &= std::isfinite(w);
    for (double w : mW2) finite &= std::isfinite(w);
    if (finite) return;
    std::fill(mW1.begin(), mW1.end(), 0.0);
    std::fill(mW2.begin(), mW2.end(), 0.0);
  }

private:
  int mChannels;
  std::vector<double> mW1, mW2;
};

// Ramped path for two channels: section by section over the block; before
// each frame, while a1' != a1, all five running coefficients take one step
// of (designed - running) / frames;
//   w = ((a1'*w1 + a2'*w2) + (x + 1e-18)) + 1e-25,  y = (b1'*w1 + b2'*w2) + b0'*w.
// Keeps its own running coefficients, starting at zero.
template <class Sample = double>
class RampedReference
{
public:
  void Process(Dsp::Cascade const& cascade, size_t frames, Sample* dest)
  {
    if (frames == 0) return;
    const double r = 1.0 / static_cast<double>(frames);
    for (int s = 0; s < cascade.GetNumSections(); ++s)
    {
      Dsp::Coefficients const& d = cascade.Designed(s);
      double* run = mRunning[s];
      const double target[5] = {d.a1, d.a2, d.b0, d.b1, d.b2};
      double step[5];
      for (int i = 0; i < 5; ++i) step[i] = (target[i] - run[i]) * r;
      for (size_t f = 0; f < frames; ++f)
      {
        if (run[0] != target[0])
          for (int i = 0; i < 5; ++i) run[i] = run[i] + step[i];
        for (int c = 0; c < 2; ++c)
        {
          double& w1 = mW1[c][s];
          double& w2 = mW2[c][s];
          const double x = static_cast<double>(dest[2 * f + c]);
          double w = run[0] * w1 + run[1] * w2;
          w = w + (x + 1e-18);
          w = w + 1e-25;
          double y = run[3] * w1 + run[4] * w2;
          y = y + run[2] * w;
          dest[2 * f + c] = static_cast<Sample>(y);
          w2 = w1;
          w1 = w;
        }
      }
    }
  }

  void SetRunning(int section, Dsp::Coefficients const& k)
  {
    double* run = mRunning[section];
    run[0] = k.a1;
    run[1] = k.a2;
    run[2] = k.b0;
    run[3] = k.b1;
    run[4] = k.b2;
  }
  double const* Running(int section) const { return mRunning[section]; }
  double W1(int channel, int section) const { return mW1[channel][section]; }
  double W2(int channel, int section) const { return mW2[channel][section]; }

  // As the plain one: the delay state only; the running coefficients stay.
  void ClearIfNotFinite()
  {
    bool finite = true;
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 8; ++s) finite &= std::isfinite(mW1[c][s]) && std::isfinite(mW2[c][s]);
    if (finite) return;
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 8; ++s) mW1[c][s] = mW2[c][s] = 0.0;
  }

private:
  double mRunning[8][5] = {};
  double mW1[2][8] = {};
  double mW2[2][8] = {};
};

}  // namespace dsptest

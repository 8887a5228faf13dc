// The audio routine. Per block:
//
//   inputs ─ interleave ─► dry ─┬─ LP(low) ───────────────► low  ─ × gain ─┐
//                               ├─ HP(low) ─ LP(high) ────► mid  ─ × gain ─┼─ sum per route ─ × mix ─┐
//                               └─ HP(high) ──────────────► high ─ × gain ─┘   (bypass: dry) │        │
//                               └──────────────────────────── × (1 - mix) ──────────────────┴─► main │
//                                                                                  outputs 1..3 ◄────┘
//
// Every sample goes through the same operations in the same order as the
// plain description: bands scaled by their gains, summed per output in band
// order, then scaled by the mix, the dry share added last on the main output.

#include "crossover/TalvorVeskar.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace
{
// One block-rate step of a one-pole glide; false when already at rest.
bool Step(ParamSmoother& s)
{
  if (s.mCurrent == s.mTarget) return false;
  s.mCurrent = (1.0 - s.mCoeff) * s.mTarget + s.mCurrent * s.mCoeff;
  return true;
}

struct Contribution
{
  const double* band;  // interleaved
  double gain;
};

// Writes one stereo output pair straight from the interleaved bands.
template <int N>
void WritePair(double* left, double* right, const Contribution* bands, size_t frames, double wet,
               const double* dry, double dryGain)
{
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < 2; ++c)
    {
      const size_t j = 2 * i + c;
      double sum = 0.0;
      for (int b = 0; b < N; ++b) sum += bands[b].band[j] * bands[b].gain;
      double v = sum * wet;
      if (dry) v += dry[j] * dryGain;
      (c ? right : left)[i] = v;
    }
}

void WritePair(double* left, double* right, const Contribution* bands, int nBands, size_t frames, double wet,
               const double* dry, double dryGain)
{
  switch (nBands)
  {
    case 0: WritePair<0>(left, right, bands, frames, wet, dry, dryGain); break;
    case 1: WritePair<1>(left, right, bands, frames, wet, dry, dryGain); break;
    case 2: WritePair<2>(left, right, bands, frames, wet, dry, dryGain); break;
    default: WritePair<3>(left, right, bands, frames, wet, dry, dryGain); break;
  }
}

// Bypass: the unprocessed input is every pair's wet signal.
void WriteBypassPair(double* left, double* right, const double* dry, size_t frames, double wet, bool withDry,
                     double dryGain)
{
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < 2; ++c)
    {
      const double x = dry[2 * i + c];
      double v = x * wet;
      if (withDry) v += x * dryGain;
      (c ? right : left)[i] = v;
    }
}

void Silence(double** outputs, size_t frames)
{
  for (int c = 0; c < 8; ++c)
    for (size_t i = 0; i < frames; ++i) outputs[c][i] = 0.0;
}
}  // namespace

void TalvorVeskar::GlideCrossover(ParamSmoother& smoother, Dsp::PoleFilter& a4, Dsp::PoleFilter& a8,
                                  Dsp::PoleFilter& b4, Dsp::PoleFilter& b8)
{
  if (!Step(smoother)) return;
  const double cutoff = smoother.mCurrent;
  Design(a4, 4, cutoff);
  Design(b4, 4, cutoff);
  Design(a8, 8, cutoff);
  Design(b8, 8, cutoff);
}

void TalvorVeskar::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  const size_t frames = nFrames > 0 ? static_cast<size_t>(nFrames) : 0;
  const size_t len = 2 * frames;

  // 1. Scratch for this block: the dry input and the three bands, interleaved.
  double* scratch = nullptr;
  if (frames)
  {
    scratch = static_cast<double*>(std::malloc(4 * len * sizeof(double)));
    if (!scratch)
    {
      Silence(outputs, frames);
      return;
    }
  }
  double* dry = scratch;
  double* low = scratch + len;
  double* mid = scratch + 2 * len;
  double* high = scratch + 3 * len;

  // 2. Smoothing coefficient: a 5 ms time constant counted in whole blocks.
  if (frames)
  {
    const int blocksPerSecond = mSampleRateInt / nFrames;
    const double coeff = std::exp(-1.0 / (static_cast<double>(blocksPerSecond) * 0.005));
    for (ParamSmoother& s : mSmoothers) s.mCoeff = coeff;
  }

  // 3. Input: both channels are read before any output is written.
  if (frames)
  {
    const double* in[2] = {inputs[0], inputs[1]};
    Dsp::interleave<double, double>(2, frames, dry, in);
  }

  // 4, 5. Crossover glides.
  GlideCrossover(mSmoothers[kLowFreq], mLowBandLP4, mLowBandLP8, mMidBandHP4, mMidBandHP8);
  GlideCrossover(mSmoothers[kHighFreq], mHighBandHP4, mHighBandHP8, mMidBandLP4, mMidBandLP8);

  // 6. Band split, all four filters advanced together.
  if (frames)
  {
    Dsp::CascadeFilter& lowPass = mLowSlope == 0 ? static_cast<Dsp::CascadeFilter&>(mLowBandLP4) : mLowBandLP8;
    Dsp::CascadeFilter& midHighPass = mLowSlope == 0 ? static_cast<Dsp::CascadeFilter&>(mMidBandHP4) : mMidBandHP8;
    Dsp::CascadeFilter& highPass = mHighSlope == 0 ? static_cast<Dsp::CascadeFilter&>(mHighBandHP4) : mHighBandHP8;
    Dsp::CascadeFilter& midLowPass = mHighSlope == 0 ? static_cast<Dsp::CascadeFilter&>(mMidBandLP4) : mMidBandLP8;
    Dsp::SplitProcessII(frames, dry, lowPass, low, highPass, high, midHighPass, midLowPass, mid);
    // One bad input sample spoils this block only: the next one starts from silence.
    for (Dsp::CascadeFilter* filter : {&lowPass, &highPass, &midHighPass, &midLowPass}) filter->ClearIfNotFinite();
  }

  // 7. Band gains: a band that is off holds its glide and adds nothing.
  struct Band
  {
    const double* buf;
    bool on;
    ParamSmoother& gain;
    int route;
  };
  Band bands[3] = {{low, mLowOn, mSmoothers[kGainLow], mLowOut},
                   {mid, mMidOn, mSmoothers[kGainMid], mMidOut},
                   {high, mHighOn, mSmoothers[kGainHigh], mHighOut}};
  for (Band& band : bands)
    if (band.on) Step(band.gain);

  // 8-11. Routing, bypass, dry/wet and output, pair by pair.
  if (frames)
  {
    const double wet = mMix;
    const double dryGain = 1.0 - wet;
    for (int pair = 0; pair < 4; ++pair)
    {
      double* left = outputs[2 * pair];
      double* right = outputs[2 * pair + 1];
      if (mBypass)
      {
        WriteBypassPair(left, right, dry, frames, wet, pair == 0, dryGain);
        continue;
      }
      Contribution routed[3];
      int nRouted = 0;
      for (const Band& band : bands)
      {
        // Routes other than 1..3 go to the main output.
        const int route = band.route >= 1 && band.route <= 3 ? band.route : 0;
        if (band.on && route == pair) routed[nRouted++] = {band.buf, band.gain.mCurrent};
      }
      WritePair(left, right, routed, nRouted, frames, wet, pair == 0 ? dry : nullptr, dryGain);
    }
  }

  // 12.
  std::free(scratch);
}

#include "crossover/TalvorVeskar.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Loops, not memcpy/memset: an empty block has no buffers at all.
void Copy(double* dest, const double* src, size_t len)
{
  for (size_t i = 0; i < len; ++i) dest[i] = src[i];
}

void Clear(double* buf, size_t len)
{
  for (size_t i = 0; i < len; ++i) buf[i] = 0.0;
}

void Scale(double* buf, size_t len, double factor)
{
  for (size_t i = 0; i < len; ++i) buf[i] *= factor;
}

void Accumulate(double* dest, const double* src, size_t len)
{
  for (size_t i = 0; i < len; ++i) dest[i] += src[i];
}

// One block-rate step of a one-pole glide; false when already at rest.
bool Step(ParamSmoother& s)
{
  if (s.mCurrent == s.mTarget) return false;
  s.mCurrent = (1.0 - s.mCoeff) * s.mTarget + s.mCurrent * s.mCoeff;
  return true;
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

  // 1. Scratch: eight interleaved stereo buffers.
  double* scratch = nullptr;
  if (frames)
  {
    scratch = static_cast<double*>(std::malloc(8 * len * sizeof(double)));
    if (!scratch)
    {
      for (int c = 0; c < 8; ++c) Clear(outputs[c], frames);
      return;
    }
  }
  double* mainBuf = scratch;
  double* dryBuf = scratch + len;
  double* outBuf[4] = {mainBuf, scratch + 2 * len, scratch + 3 * len, scratch + 4 * len};
  double* lowBuf = scratch + 5 * len;
  double* midBuf = scratch + 6 * len;
  double* highBuf = scratch + 7 * len;

  // 2. Smoothing coefficient: a 5 ms time constant counted in whole blocks.
  if (frames)
  {
    const int blocksPerSecond = mSampleRateInt / nFrames;
    const double coeff = std::exp(-1.0 / (static_cast<double>(blocksPerSecond) * 0.005));
    for (ParamSmoother& s : mSmoothers) s.mCoeff = coeff;
  }

  // 3. Input.
  if (frames)
  {
    const double* in[2] = {inputs[0], inputs[1]};
    Dsp::interleave<double, double>(2, frames, mainBuf, in);
    Copy(lowBuf, mainBuf, len);
    Copy(midBuf, mainBuf, len);
    Copy(highBuf, mainBuf, len);
    Copy(dryBuf, mainBuf, len);
    for (double* out : outBuf) Clear(out, len);
  }

  // 4, 5. Crossover glides.
  GlideCrossover(mSmoothers[kLowFreq], mLowBandLP4, mLowBandLP8, mMidBandHP4, mMidBandHP8);
  GlideCrossover(mSmoothers[kHighFreq], mHighBandHP4, mHighBandHP8, mMidBandLP4, mMidBandLP8);

  // 6. Band split; the mid band passes the low crossover's high-pass first.
  if (mLowSlope == 0)
  {
    mLowBandLP4.ProcessII(frames, lowBuf, 0);
    mMidBandHP4.ProcessII(frames, midBuf, 0);
  }
  else
  {
    mLowBandLP8.ProcessII(frames, lowBuf, 0);
    mMidBandHP8.ProcessII(frames, midBuf, 0);
  }
  if (mHighSlope == 0)
  {
    mHighBandHP4.ProcessII(frames, highBuf, 0);
    mMidBandLP4.ProcessII(frames, midBuf, 0);
  }
  else
  {
    mHighBandHP8.ProcessII(frames, highBuf, 0);
    mMidBandLP8.ProcessII(frames, midBuf, 0);
  }

  // 7, 8. Band gains and switches, then routing.
  struct Band
  {
    double* buf;
    bool on;
    ParamSmoother& gain;
    int route;
  };
  Band bands[3] = {{lowBuf, mLowOn, mSmoothers[kGainLow], mLowOut},
                   {midBuf, mMidOn, mSmoothers[kGainMid], mMidOut},
                   {highBuf, mHighOn, mSmoothers[kGainHigh], mHighOut}};
  for (Band& band : bands)
  {
    if (band.on)
    {
      Step(band.gain);
      Scale(band.buf, len, band.gain.mCurrent);
    }
    else
      Clear(band.buf, len);
  }
  for (const Band& band : bands)
  {
    double* dest = band.route >= 1 && band.route <= 3 ? outBuf[band.route] : mainBuf;
    Accumulate(dest, band.buf, len);
  }

  // 9. Bypass: every pair carries the unprocessed input into the mix.
  if (mBypass)
    for (double* out : outBuf) Copy(out, dryBuf, len);

  // 10. Dry/wet: only the main output receives the dry share.
  Scale(dryBuf, len, 1.0 - mMix);
  Scale(outBuf[1], len, mMix);
  Scale(outBuf[2], len, mMix);
  Scale(outBuf[3], len, mMix);
  Scale(mainBuf, len, mMix);
  Accumulate(mainBuf, dryBuf, len);

  // 11. Output.
  if (frames)
    for (int pair = 0; pair < 4; ++pair)
    {
      double* dest[2] = {outputs[2 * pair], outputs[2 * pair + 1]};
      Dsp::deinterleave<double, double>(2, frames, dest, outBuf[pair]);
    }

  // 12.
  std::free(scratch);
}

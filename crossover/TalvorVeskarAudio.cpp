// The audio routine. The signal road, per block:
//
//   inputs ─ interleave ─► dry ─┬─ LP(low) ───────────────► low  ─ × gain ─┐
//                               ├─ HP(low) ─ LP(high) ────► mid  ─ × gain ─┼─ sum per route ─ × mix ─┐
//                               ├─ HP(high) ──────────────► high ─ × gain ─┘   (bypass: dry) │        │
//                               └──────────────────────────── × (1 - mix) ──────────────────┴─► main │
//                                 └───────── split ────────┘                       outputs 1..3 ◄────┘
//
//   split:  plain path   the four running filters advance together, frame by frame;
//           ramped path  (Windows builds with SSE3 only) each filter by itself over
//                        the whole block, its coefficients moving from the last
//                        design to the new one frame by frame.
//   gain:   a band that is off adds nothing.
//
// Only Windows builds ramp because Windows sessions have always been rendered
// that way: there the ramped path is how the plug-in sounds, as the plain path
// is everywhere else. Neither is a fallback for the other.
//
// Each crossover runs either its order-4 pair (24 dB/oct) or its order-8 pair
// (48 dB/oct); the running pair is always designed for the current cutoff, the
// other one when it is switched to.
//
// Every sample goes through the same operations in the same order as when each
// step above runs over whole buffers in turn: bands scaled by their gains,
// summed per output in band order from 0.0, then scaled by the mix, the dry
// share added last on the main output. Only loops are fused, never arithmetic.

#include "crossover/TalvorVeskar.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__)
#define TV_AUDIO_SSE2 1
#endif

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

// Writes the frames of one stereo output pair: `pair(f)` gives both channels
// of frame f at once, `sample(j)` the interleaved sample j by itself, with the
// same arithmetic. Two frames a step; only the stores are rearranged.
template <class Pair, class Sample>
void WriteStereo(double* left, double* right, size_t frames, Pair pair, Sample sample)
{
  size_t i = 0;
#if TV_AUDIO_SSE2
  for (; i + 2 <= frames; i += 2)
  {
    const __m128d a = pair(i), b = pair(i + 1);
    _mm_storeu_pd(left + i, _mm_unpacklo_pd(a, b));
    _mm_storeu_pd(right + i, _mm_unpackhi_pd(a, b));
  }
#else
  (void)pair;
#endif
  for (; i < frames; ++i)
  {
    left[i] = sample(2 * i);
    right[i] = sample(2 * i + 1);
  }
}

// One output pair straight from the interleaved bands: per sample the band
// products summed from 0.0 in band order, times the wet gain, plus the dry share.
template <int N, bool WithDry>
void WritePair(double* left, double* right, const Contribution* bands, size_t frames, double wet, const double* dry,
               double dryGain)
{
  // Spelled out per band: the compiler keeps a loop over three otherwise.
  static_assert(N <= 3, "the sums below are spelled out for three bands");
  const double* p0 = N > 0 ? bands[0].band : nullptr;
  const double* p1 = N > 1 ? bands[1].band : nullptr;
  const double* p2 = N > 2 ? bands[2].band : nullptr;
  const double g0 = N > 0 ? bands[0].gain : 0.0;
  const double g1 = N > 1 ? bands[1].gain : 0.0;
  const double g2 = N > 2 ? bands[2].gain : 0.0;
  auto sample = [&](size_t j) {
    double sum = 0.0;
    if (N > 0) sum += p0[j] * g0;
    if (N > 1) sum += p1[j] * g1;
    if (N > 2) sum += p2[j] * g2;
    double v = sum * wet;
    if (WithDry) v += dry[j] * dryGain;
    return v;
  };
#if TV_AUDIO_SSE2
  const __m128d w = _mm_set1_pd(wet), dg = _mm_set1_pd(dryGain);
  const __m128d vg0 = _mm_set1_pd(g0), vg1 = _mm_set1_pd(g1), vg2 = _mm_set1_pd(g2);
  auto pair = [&](size_t f) {
    __m128d sum = _mm_setzero_pd();
    if (N > 0) sum = _mm_add_pd(sum, _mm_mul_pd(_mm_loadu_pd(p0 + 2 * f), vg0));
    if (N > 1) sum = _mm_add_pd(sum, _mm_mul_pd(_mm_loadu_pd(p1 + 2 * f), vg1));
    if (N > 2) sum = _mm_add_pd(sum, _mm_mul_pd(_mm_loadu_pd(p2 + 2 * f), vg2));
    __m128d v = _mm_mul_pd(sum, w);
    if (WithDry) v = _mm_add_pd(v, _mm_mul_pd(_mm_loadu_pd(dry + 2 * f), dg));
    return v;
  };
#else
  int pair = 0;
#endif
  WriteStereo(left, right, frames, pair, sample);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TV_AUDIO_AVX 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

// WritePair's arithmetic on two frames per register, four frames a step;
// returns how many frames it wrote.
template <int N, bool WithDry>
size_t WritePairAvx(double* left, double* right, const Contribution* bands, size_t frames, double wet,
                    const double* dry, double dryGain)
{
  static_assert(N <= 3, "the sums below are spelled out for three bands");
  const double* p0 = N > 0 ? bands[0].band : nullptr;
  const double* p1 = N > 1 ? bands[1].band : nullptr;
  const double* p2 = N > 2 ? bands[2].band : nullptr;
  const __m256d g0 = _mm256_set1_pd(N > 0 ? bands[0].gain : 0.0);
  const __m256d g1 = _mm256_set1_pd(N > 1 ? bands[1].gain : 0.0);
  const __m256d g2 = _mm256_set1_pd(N > 2 ? bands[2].gain : 0.0);
  const __m256d w = _mm256_set1_pd(wet), dg = _mm256_set1_pd(dryGain);
  auto frames2 = [&](size_t f) {
    __m256d sum = _mm256_setzero_pd();
    if (N > 0) sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(p0 + 2 * f), g0));
    if (N > 1) sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(p1 + 2 * f), g1));
    if (N > 2) sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(p2 + 2 * f), g2));
    __m256d v = _mm256_mul_pd(sum, w);
    if (WithDry) v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_loadu_pd(dry + 2 * f), dg));
    return v;
  };
  size_t i = 0;
  for (; i + 4 <= frames; i += 4)
  {
    const __m256d a = frames2(i), b = frames2(i + 2);  // L0 R0 L1 R1, L2 R2 L3 R3
    const __m256d even = _mm256_permute2f128_pd(a, b, 0x20), odd = _mm256_permute2f128_pd(a, b, 0x31);
    _mm256_storeu_pd(left + i, _mm256_unpacklo_pd(even, odd));
    _mm256_storeu_pd(right + i, _mm256_unpackhi_pd(even, odd));
  }
  _mm256_zeroupper();
  return i;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// Where the processor has AVX, the four-frame loop first; the rest as above.
template <int N, bool WithDry>
void WritePairFast(double* left, double* right, const Contribution* bands, size_t frames, double wet, const double* dry,
                   double dryGain)
{
#if TV_AUDIO_AVX
  static const bool avx = Dsp::SplitSimdSupported(Dsp::SplitSimd::kAvx);
  if (avx)
  {
    const size_t done = WritePairAvx<N, WithDry>(left, right, bands, frames, wet, dry, dryGain);
    if (done == frames) return;
    Contribution rest[N > 0 ? N : 1];
    for (int b = 0; b < N; ++b) rest[b] = {bands[b].band + 2 * done, bands[b].gain};
    WritePair<N, WithDry>(left + done, right + done, rest, frames - done, wet, dry ? dry + 2 * done : nullptr, dryGain);
    return;
  }
#endif
  WritePair<N, WithDry>(left, right, bands, frames, wet, dry, dryGain);
}

void Fill(double* dest, size_t n, double v)
{
  size_t i = 0;
#if TV_AUDIO_SSE2
  const __m128d x = _mm_set1_pd(v);
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(dest + i, x);
#endif
  for (; i < n; ++i) dest[i] = v;
}

void WritePair(double* left, double* right, const Contribution* bands, int nBands, size_t frames, double wet,
               const double* dry, double dryGain)
{
  static_assert(kNumBands <= 3, "the default cases below sum three bands at most");
  if (dry)
  {
    switch (nBands)
    {
      case 0: WritePairFast<0, true>(left, right, bands, frames, wet, dry, dryGain); break;
      case 1: WritePairFast<1, true>(left, right, bands, frames, wet, dry, dryGain); break;
      case 2: WritePairFast<2, true>(left, right, bands, frames, wet, dry, dryGain); break;
      default: WritePairFast<3, true>(left, right, bands, frames, wet, dry, dryGain); break;
    }
    return;
  }
  switch (nBands)
  {
    case 0:
    {
      // Every sample of a pair nothing reaches is the empty sum times the wet
      // gain: one value, whatever the input holds.
      const double silence = 0.0 * wet;
      Fill(left, frames, silence);
      Fill(right, frames, silence);
      break;
    }
    case 1: WritePairFast<1, false>(left, right, bands, frames, wet, dry, dryGain); break;
    case 2: WritePairFast<2, false>(left, right, bands, frames, wet, dry, dryGain); break;
    default: WritePairFast<3, false>(left, right, bands, frames, wet, dry, dryGain); break;
  }
}

// Bypass: the unprocessed input is every pair's wet signal.
template <bool WithDry>
void WriteBypassPair(double* left, double* right, const double* dry, size_t frames, double wet, double dryGain)
{
  auto sample = [&](size_t j) {
    const double x = dry[j];
    double v = x * wet;
    if (WithDry) v += x * dryGain;
    return v;
  };
#if TV_AUDIO_SSE2
  const __m128d w = _mm_set1_pd(wet), dg = _mm_set1_pd(dryGain);
  auto pair = [&](size_t f) {
    const __m128d x = _mm_loadu_pd(dry + 2 * f);
    __m128d v = _mm_mul_pd(x, w);
    if (WithDry) v = _mm_add_pd(v, _mm_mul_pd(x, dg));
    return v;
  };
#else
  int pair = 0;
#endif
  WriteStereo(left, right, frames, pair, sample);
}

void Silence(double** outputs, size_t frames)
{
  for (int c = 0; c < kNumOutputChannels; ++c) Fill(outputs[c], frames, 0.0);
}
}  // namespace

void TalvorVeskar::GlideCrossover(Crossover& x)
{
  if (Step(x.smoother)) MoveCrossover(x, x.smoother.mCurrent);
}

void TalvorVeskar::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  const size_t frames = nFrames > 0 ? static_cast<size_t>(nFrames) : 0;
  if (frames && !mScratchFrames)
  {
    Silence(outputs, frames);
    return;
  }

  // 1. Smoothing coefficient: the glide time constant counted in whole blocks.
  // Blocks per second is the integer quotient of the truncated rate by the
  // block length, on purpose: every glide has always stepped at exactly this
  // rate, and a glide heard in a saved session must stay the same to the bit.
  // A floating-point quotient would be closer and sound different.
  if (frames)
  {
    const int blocksPerSecond = mSampleRateInt / nFrames;
    if (blocksPerSecond != mCoeffBlocksPerSecond)
    {
      mCoeffBlocksPerSecond = blocksPerSecond;
      mCoeff = std::exp(-1.0 / (static_cast<double>(blocksPerSecond) * kGlideSeconds));
    }
    for (ParamSmoother& s : mSmoothers) s.mCoeff = mCoeff;  // moving or not: see mSmoothers
  }

  // 2. Crossover glides, before any audio passes the filters.
  for (Crossover* x : mCrossovers) GlideCrossover(*x);

  // 3. Band gains: a band that is off holds its glide and adds nothing. Where
  // each band goes and at what gain, for the whole block: the output pair, or
  // none when off; routes that name no output pair go to the main output.
  int bandPair[kNumBands];
  double bandGain[kNumBands];
  for (int b = 0; b < kNumBands; ++b)
  {
    const Band& band = mBands[b];
    if (band.on) Step(band.gain);
    bandPair[b] = !band.on ? -1 : band.out >= 1 && band.out < kNumOutputPairs ? band.out : 0;
    bandGain[b] = band.gain.mCurrent;
  }

  static_assert(kNumCrossovers == 2, "the split below runs two crossovers");
  Dsp::CascadeFilter& lowPass = mLow.RunningA();
  Dsp::CascadeFilter& midHighPass = mLow.RunningB();
  Dsp::CascadeFilter& highPass = mHigh.RunningA();
  Dsp::CascadeFilter& midLowPass = mHigh.RunningB();
  const double wet = mMix;
  const double dryGain = 1.0 - wet;

  // Blocks longer than the scratch run in slices: the control work above is
  // the block's, and the filters carry their state from slice to slice.
  for (size_t done = 0; done < frames;)
  {
    const size_t n = std::min(frames - done, mScratchFrames);
    const size_t len = 2 * n;
    double* dry = mScratch.data();
    double* bandBufs[kNumBands];
    for (int b = 0; b < kNumBands; ++b) bandBufs[b] = dry + (1 + b) * len;
    double* low = bandBufs[0];
    double* mid = bandBufs[1];
    double* high = bandBufs[2];

    // 4. Input: both channels of the slice are read before any output is written.
    const double* in[2] = {inputs[0] + done, inputs[1] + done};
    Dsp::interleave<double, double>(2, n, dry, in);

    // 5. Band split, all four filters advanced together. The ramped path
    // (Windows only, see the diagram above) moves its coefficients across the
    // whole block, slices or not, so a sliced block runs it filter by filter.
    if (n == frames || !lowPass.UsesRampedPath())
      Dsp::SplitProcessII(n, dry, lowPass, low, highPass, high, midHighPass, midLowPass, mid);
    else
    {
      const bool first = done == 0;
      std::copy(dry, dry + len, low);
      std::copy(dry, dry + len, mid);
      std::copy(dry, dry + len, high);
      lowPass.ProcessRampedPart(n, low, frames, first);
      midHighPass.ProcessRampedPart(n, mid, frames, first);
      highPass.ProcessRampedPart(n, high, frames, first);
      midLowPass.ProcessRampedPart(n, mid, frames, first);
    }

    // 6. Routing, bypass, dry/wet and output, pair by pair.
    for (int pair = 0; pair < kNumOutputPairs; ++pair)
    {
      double* left = outputs[2 * pair] + done;
      double* right = outputs[2 * pair + 1] + done;
      if (mBypass)
      {
        if (pair == 0)
          WriteBypassPair<true>(left, right, dry, n, wet, dryGain);
        else
          WriteBypassPair<false>(left, right, dry, n, wet, dryGain);
        continue;
      }
      Contribution routed[kNumBands];
      int nRouted = 0;
      for (int b = 0; b < kNumBands; ++b)
        if (bandPair[b] == pair) routed[nRouted++] = {bandBufs[b], bandGain[b]};
      WritePair(left, right, routed, nRouted, n, wet, pair == 0 ? dry : nullptr, dryGain);
    }
    done += n;
  }

  // One bad input sample spoils this block only: the next one starts from silence.
  if (frames)
    for (Dsp::CascadeFilter* filter : {&lowPass, &highPass, &midHighPass, &midLowPass}) filter->ClearIfNotFinite();
}

#pragma once
// The loop of both wide forms of the fused split (SplitAvx.cpp,
// SplitAvx512.cpp): four lanes, two cascades per register. Everything here,
// and the helpers of Kernel.h, which this header includes first, is built
// for AVX; each form's entry inlines the loop, so that the register
// allocator sees the registers of that form's instruction set. Include it
// before anything else includes Kernel.h; the headers it includes before
// its region keep the build's own target.
//
// Chains are skewed as the plain path's (Plain.cpp). A and C share one
// register ([A left, A right, C left, C right]), B and D another. A, B and
// C read frame n at step n; D reads what C produced one step earlier, so in
// the B|D register the D half runs SL frames behind.

#include <utility>

#include "dsp/Forms.h"

#if TV_DSP_AVX
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

#include "dsp/Kernel.h"

namespace Dsp
{
namespace
{

template <>
struct Packed<4>
{
  using V = __m256d;
  static TV_DSP_INLINE V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static TV_DSP_INLINE V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
};

using Coef4 = PackedCoefficients<4>;

// Which halves of a register take part in a step.
enum Halves
{
  kNone = 0,
  kLow = 1,
  kHigh = 2,
  kBoth = 3
};

// A chain of S sections is split in two: its coefficients (Chain4), which
// stay in memory and are read as memory operands, and its running values
// (Delay4), which the register allocator keeps in registers: with 32 of
// them all of them, at 48 dB/oct too.
template <int S>
struct Chain4
{
  Coef4 k[S];
  __m256d tiny;  // the anti-denormal offset, read from here like a coefficient
};

template <int S>
struct Delay4
{
  __m256d w1[S];
  __m256d w2[S];
  __m256d pipe[S];  // pipe[s], s >= 1: the value waiting for section s

  TV_DSP_INLINE void Load(Chain4<S>& chain, detail::KernelView const& lo, detail::KernelView const& hi)
  {
    chain.tiny = _mm256_set1_pd(CascadeFilter::kAntiDenormal);
    Unroll<S>([&](auto i) TV_DSP_LAMBDA_INLINE {
      constexpr int s = decltype(i)::value;
      Coefficients const& l = lo.sections[s].design;
      Coefficients const& h = hi.sections[s].design;
      chain.k[s] = {_mm256_set_pd(h.a1, h.a1, l.a1, l.a1), _mm256_set_pd(h.a2, h.a2, l.a2, l.a2),
                    _mm256_set_pd(h.b0, h.b0, l.b0, l.b0), _mm256_set_pd(h.b1, h.b1, l.b1, l.b1),
                    _mm256_set_pd(h.b2, h.b2, l.b2, l.b2)};
      double const *ll = lo.At(0, s), *lr = lo.At(1, s), *hl = hi.At(0, s), *hr = hi.At(1, s);
      w1[s] = _mm256_set_pd(hr[0], hl[0], lr[0], ll[0]);
      w2[s] = _mm256_set_pd(hr[1], hl[1], lr[1], ll[1]);
      pipe[s] = _mm256_setzero_pd();
    });
  }

  TV_DSP_INLINE void Store(detail::KernelView const& lo, detail::KernelView const& hi) const
  {
    Unroll<S>([&](auto i) TV_DSP_LAMBDA_INLINE {
      constexpr int s = decltype(i)::value;
      double *ll = lo.At(0, s), *lr = lo.At(1, s), *hl = hi.At(0, s), *hr = hi.At(1, s);
      const __m128d w1lo = _mm256_castpd256_pd128(w1[s]), w1hi = _mm256_extractf128_pd(w1[s], 1);
      const __m128d w2lo = _mm256_castpd256_pd128(w2[s]), w2hi = _mm256_extractf128_pd(w2[s], 1);
      _mm_storel_pd(ll + 0, w1lo), _mm_storeh_pd(lr + 0, w1lo);
      _mm_storel_pd(hl + 0, w1hi), _mm_storeh_pd(hr + 0, w1hi);
      _mm_storel_pd(ll + 1, w2lo), _mm_storeh_pd(lr + 1, w2lo);
      _mm_storel_pd(hl + 1, w2hi), _mm_storeh_pd(hr + 1, w2hi);
    });
  }

  // One step. In the steady part every half of every section runs; at the
  // edges `halves(s)` says which halves hold a frame of the block, and only
  // those take new state.
  template <bool Edge, class HalvesOf>
  TV_DSP_INLINE __m256d Step(Chain4<S> const& chain, __m256d x, HalvesOf const& halves)
  {
    __m256d out = x;
    Unroll<S>([&](auto i) TV_DSP_LAMBDA_INLINE {
      constexpr int s = S - 1 - decltype(i)::value;  // last first: pipe[s] is read before it is refilled
      int active = kBoth;
      if constexpr (Edge)
      {
        active = halves(s);
        if (active == kNone) return;
      }
      __m256d in;
      if constexpr (s == 0)
        in = x;
      else
        in = pipe[s];
      // The empty asm hides that the coefficients are the same in every
      // step, so they are read as memory operands instead of being hoisted
      // into registers that the running values need.
      Chain4<S> const* c = &chain;
      __asm__("" : "+r"(c));
      __m256d w;
      __m256d y = SectionStep(c->k[s], in, w1[s], w2[s], c->tiny, w);
      if (Edge && active != kBoth)
      {
        // Blending moves bits only; the idle half keeps its state.
        if (active == kLow)
        {
          w = _mm256_blend_pd(w1[s], w, 0x3);
          w2[s] = _mm256_blend_pd(w2[s], w1[s], 0x3);
          if constexpr (s != S - 1) y = _mm256_blend_pd(pipe[s + 1], y, 0x3);
        }
        else
        {
          w = _mm256_blend_pd(w1[s], w, 0xC);
          w2[s] = _mm256_blend_pd(w2[s], w1[s], 0xC);
          if constexpr (s != S - 1) y = _mm256_blend_pd(pipe[s + 1], y, 0xC);
        }
      }
      else
      {
        w2[s] = w1[s];
      }
      w1[s] = w;
      if constexpr (s == S - 1)
        out = y;
      else
        pipe[s + 1] = y;
    });
    return out;
  }
};

// a and c have SL sections, b and d SH; c feeds d.
template <int SL, int SH>
TV_DSP_INLINE void FusedSplitWide(ptrdiff_t frames, double const* in, detail::KernelView const& a, double* outA,
                                  detail::KernelView const& b, double* outB, detail::KernelView const& c,
                                  detail::KernelView const& d, double* outCD)
{
  Chain4<SL> kac;  // A low, C high
  Chain4<SH> kbd;  // B low, D high
  Delay4<SL> ac;
  Delay4<SH> bd;
  ac.Load(kac, a, c);
  bd.Load(kbd, b, d);
  constexpr ptrdiff_t lagAC = SL - 1, lagB = SH - 1, lagD = SL + SH - 1;
  const ptrdiff_t steps = frames + lagD;
  auto inBlock = [frames](ptrdiff_t f) TV_DSP_LAMBDA_INLINE { return f >= 0 && f < frames; };
  __m256d fromC = _mm256_setzero_pd();  // C's last output, in the high half
  ptrdiff_t n = 0;

  auto edge = [&](ptrdiff_t n) TV_DSP_LAMBDA_INLINE {
    // Read the frame before any output is written: an output may be `in`.
    const __m256d x =
      n < frames ? _mm256_broadcast_pd(reinterpret_cast<__m128d const*>(in + 2 * n)) : _mm256_setzero_pd();
    const __m256d xbd = _mm256_blend_pd(x, fromC, 0xC);
    const __m256d yac =
      ac.template Step<true>(kac, x, [&](int s) TV_DSP_LAMBDA_INLINE { return inBlock(n - s) ? kBoth : kNone; });
    const __m256d ybd = bd.template Step<true>(kbd, xbd, [&](int s) TV_DSP_LAMBDA_INLINE {
      return (inBlock(n - s) ? kLow : kNone) | (inBlock(n - SL - s) ? kHigh : kNone);
    });
    if (inBlock(n - lagAC))
    {
      _mm_storeu_pd(outA + 2 * (n - lagAC), _mm256_castpd256_pd128(yac));
      fromC = yac;
    }
    if (inBlock(n - lagB)) _mm_storeu_pd(outB + 2 * (n - lagB), _mm256_castpd256_pd128(ybd));
    if (inBlock(n - lagD)) _mm_storeu_pd(outCD + 2 * (n - lagD), _mm256_extractf128_pd(ybd, 1));
  };
  auto all = [](int) TV_DSP_LAMBDA_INLINE { return kBoth; };
  auto steady = [&](ptrdiff_t n) TV_DSP_LAMBDA_INLINE {
    const __m256d x = _mm256_broadcast_pd(reinterpret_cast<__m128d const*>(in + 2 * n));
    const __m256d xbd = _mm256_insertf128_pd(fromC, _mm_loadu_pd(in + 2 * n), 0);
    const __m256d yac = ac.template Step<false>(kac, x, all);
    const __m256d ybd = bd.template Step<false>(kbd, xbd, all);
    fromC = yac;
    _mm_storeu_pd(outA + 2 * (n - lagAC), _mm256_castpd256_pd128(yac));
    _mm_storeu_pd(outB + 2 * (n - lagB), _mm256_castpd256_pd128(ybd));
    _mm_storeu_pd(outCD + 2 * (n - lagD), _mm256_extractf128_pd(ybd, 1));
  };

  for (; n < lagD && n < steps; ++n) edge(n);
  // Two steps per pass: w1 and w2 can swap registers instead of being copied.
  for (; n + 1 < frames; n += 2)
  {
    steady(n);
    steady(n + 1);
  }
  if (n < frames) steady(n++);
  for (; n < steps; ++n) edge(n);

  ac.Store(a, c);
  bd.Store(b, d);
  _mm256_zeroupper();
}

}  // namespace
}  // namespace Dsp

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // TV_DSP_AVX

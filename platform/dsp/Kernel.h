#pragma once
// What the double-precision kernels are built from: the unrolling helper,
// the section step and the stereo delay values (Plain.cpp and the forms of
// the fused split, Split*.cpp).
//
// Every lane performs exactly the scalar arithmetic of Cascade.h (same
// operations, same grouping, no contraction), so every kernel gives the bits
// of frame-by-frame scalar processing.
//
// Everything here has internal linkage and takes the instruction set of the
// code that includes it: wider forms include this header inside their target
// region (SplitWide.h), after the headers included here, which keep the
// build's own target. So a form's lambdas inline into helpers of their own
// instruction set, and no copy built for a wide set can stand in for one
// that the rest of the library calls.

#include <utility>

#include "dsp/Forms.h"

#if TV_DSP_SSE2
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define TV_DSP_INLINE inline __attribute__((always_inline))
#define TV_DSP_LAMBDA_INLINE __attribute__((always_inline))
#else
#define TV_DSP_INLINE inline
#define TV_DSP_LAMBDA_INLINE
#endif

namespace Dsp
{

#if TV_DSP_SSE2
namespace
{

template <class F, int... I>
TV_DSP_INLINE void UnrollImpl(F& f, std::integer_sequence<int, I...>)
{
  (f(std::integral_constant<int, I>()), ...);
}

// f(integral_constant<int, 0>) ... f(integral_constant<int, N - 1>), unrolled.
template <int N, class F>
TV_DSP_INLINE void Unroll(F&& f)
{
  UnrollImpl(f, std::make_integer_sequence<int, N>());
}

// Packed operations on L lanes (two here; the wide forms add four).
template <int L>
struct Packed;

template <>
struct Packed<2>
{
  using V = __m128d;
  static TV_DSP_INLINE V Add(V a, V b) { return _mm_add_pd(a, b); }
  static TV_DSP_INLINE V Mul(V a, V b) { return _mm_mul_pd(a, b); }
};

template <int L>
struct PackedCoefficients
{
  typename Packed<L>::V a1, a2, b0, b1, b2;
};

using Coef2 = PackedCoefficients<2>;

// The section step in every lane: returns y and leaves the new w in `w`.
// Both products with w2 come first, so that w2 is dead by the time w exists
// and w can take its register.
template <int L, class V = typename Packed<L>::V>
TV_DSP_INLINE V SectionStep(PackedCoefficients<L> const& k, V x, V w1, V w2, V tiny, V& w)
{
  using P = Packed<L>;
  const V a2w2 = P::Mul(k.a2, w2), b2w2 = P::Mul(k.b2, w2);
  w = P::Add(P::Add(P::Add(P::Mul(k.a1, w1), x), a2w2), tiny);
  return P::Add(P::Add(P::Mul(k.b0, w), P::Mul(k.b1, w1)), b2w2);
}

// The designed coefficients of a section in both lanes.
TV_DSP_INLINE Coef2 Coef2Of(Coefficients const& d)
{
  return {_mm_set1_pd(d.a1), _mm_set1_pd(d.a2), _mm_set1_pd(d.b0), _mm_set1_pd(d.b1), _mm_set1_pd(d.b2)};
}

// A section's delay values of both channels, left in the low lane.
TV_DSP_INLINE void LoadStereo(detail::KernelView const& v, int section, __m128d& w1, __m128d& w2)
{
  double const* left = v.At(0, section);
  double const* right = v.At(1, section);
  w1 = _mm_set_pd(right[0], left[0]);
  w2 = _mm_set_pd(right[1], left[1]);
}

TV_DSP_INLINE void StoreStereo(detail::KernelView const& v, int section, __m128d w1, __m128d w2)
{
  double* left = v.At(0, section);
  double* right = v.At(1, section);
  _mm_storel_pd(left + 0, w1);
  _mm_storeh_pd(right + 0, w1);
  _mm_storel_pd(left + 1, w2);
  _mm_storeh_pd(right + 1, w2);
}

}  // namespace
#endif  // TV_DSP_SSE2

}  // namespace Dsp

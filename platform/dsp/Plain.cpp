// The plain path for double-precision stereo.
//
// Both channels of a frame travel together in the two lanes of an SSE2
// register; the lanes never mix (Kernel.h).
//
// Speed comes from skewing: in step n, section s of a chain works on frame
// n - s, using the value that section s - 1 produced in step n - 1. The
// sections of a step are then independent of each other and the processor
// overlaps them; only work without data dependence is reordered. The fused
// split (its forms in Split*.cpp) skews the same way.

#include "dsp/Kernel.h"

namespace Dsp
{

#if TV_DSP_SSE2
namespace
{

// S sections in series, skewed as described at the top, all in registers
// (one cascade of up to four sections fits).
template <int S>
struct Chain
{
  Coef2 k[S];
  __m128d w1[S];
  __m128d w2[S];
  __m128d pipe[S];  // pipe[s], s >= 1: the value waiting for section s

  TV_DSP_INLINE void Load(detail::KernelView const& src)
  {
    Unroll<S>([&](auto i) {
      constexpr int s = decltype(i)::value;
      k[s] = Coef2Of(src.sections[s].design);
      LoadStereo(src, s, w1[s], w2[s]);
      pipe[s] = _mm_setzero_pd();
    });
  }

  TV_DSP_INLINE void Store(detail::KernelView const& src) const
  {
    Unroll<S>([&](auto i) {
      constexpr int s = decltype(i)::value;
      StoreStereo(src, s, w1[s], w2[s]);
    });
  }

  // One section: y from `in`, and its delay values move on.
  TV_DSP_INLINE __m128d Tick(int s, __m128d in, __m128d tiny)
  {
    __m128d w;
    const __m128d y = SectionStep(k[s], in, w1[s], w2[s], tiny, w);
    w2[s] = w1[s];
    w1[s] = w;
    return y;
  }

  // A step with every section inside the block; returns the last section's
  // output, frame n - (S - 1).
  TV_DSP_INLINE __m128d Full(__m128d x, __m128d tiny)
  {
    __m128d out = x;
    Unroll<S>([&](auto i) {
      constexpr int s = S - 1 - decltype(i)::value;  // last first: pipe[s] is read before it is refilled
      __m128d in;
      if constexpr (s == 0)
        in = x;
      else
        in = pipe[s];
      const __m128d y = Tick(s, in, tiny);
      if constexpr (s == S - 1)
        out = y;
      else
        pipe[s + 1] = y;
    });
    return out;
  }

  // A step at the edges of the block: only sections whose frame n - s lies
  // in [0, frames) run. True when the last section produced a frame.
  TV_DSP_INLINE bool Edge(ptrdiff_t n, ptrdiff_t frames, __m128d x, __m128d tiny, __m128d& out)
  {
    bool produced = false;
    Unroll<S>([&](auto i) {
      constexpr int s = S - 1 - decltype(i)::value;
      const ptrdiff_t f = n - s;
      if (f < 0 || f >= frames) return;
      __m128d in;
      if constexpr (s == 0)
        in = x;
      else
        in = pipe[s];
      const __m128d y = Tick(s, in, tiny);
      if constexpr (s == S - 1)
      {
        out = y;
        produced = true;
      }
      else
      {
        pipe[s + 1] = y;
      }
    });
    return produced;
  }
};

template <int S>
void PlainChain(detail::KernelView const& src, ptrdiff_t frames, double* dest, ptrdiff_t stride)
{
  Chain<S> chain;
  chain.Load(src);
  const __m128d tiny = _mm_set1_pd(CascadeFilter::kAntiDenormal);
  const ptrdiff_t lag = S - 1;
  const ptrdiff_t steps = frames + lag;
  ptrdiff_t n = 0;
  __m128d y;
  for (; n < lag && n < steps; ++n)
  {
    const __m128d x = n < frames ? _mm_loadu_pd(dest + n * stride) : _mm_setzero_pd();
    if (chain.Edge(n, frames, x, tiny, y)) _mm_storeu_pd(dest + (n - lag) * stride, y);
  }
  for (; n < frames; ++n)
  {
    y = chain.Full(_mm_loadu_pd(dest + n * stride), tiny);
    _mm_storeu_pd(dest + (n - lag) * stride, y);
  }
  for (; n < steps; ++n)
  {
    if (chain.Edge(n, frames, _mm_setzero_pd(), tiny, y)) _mm_storeu_pd(dest + (n - lag) * stride, y);
  }
  chain.Store(src);
}

}  // namespace
#endif  // TV_DSP_SSE2

namespace detail
{

bool ProcessPlainStereo(CascadeFilter& filter, size_t frames, double* dest, int skip)
{
#if TV_DSP_SSE2
  const KernelView src = KernelViewOf(filter);
  const ptrdiff_t n = static_cast<ptrdiff_t>(frames);
  const ptrdiff_t stride = 2 + skip;
  switch (filter.GetNumSections())
  {
    case 0: return true;
    case 1: PlainChain<1>(src, n, dest, stride); return true;
    case 2: PlainChain<2>(src, n, dest, stride); return true;
    case 3: PlainChain<3>(src, n, dest, stride); return true;
    case 4: PlainChain<4>(src, n, dest, stride); return true;
    default: break;
  }
#else
  (void)filter, (void)frames, (void)dest, (void)skip;
#endif
  return false;
}

}  // namespace detail

}  // namespace Dsp

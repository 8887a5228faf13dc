// The SSE2 form of the fused split: two lanes, both channels of one cascade,
// every chain skewed as the plain path's (Plain.cpp): in step n, section s
// of a chain works on frame n - s.
//
// It keeps its working set in memory on purpose: sixteen sections hold more
// live values than there are registers, and explicit slots (two loads and
// one store of state per section and step) beat the compiler's spilling.
// The delay values alternate between two slots, so w2 is overwritten by the
// new w and nothing is copied.

#include "dsp/Kernel.h"

namespace Dsp
{

#if TV_DSP_SSE2
namespace
{

template <int NS>
struct Lanes
{
  Coef2 k[NS];
  __m128d w[2][NS];  // before frame f, w[f & 1] holds w1 and the other slot w2
  __m128d pipe[NS];  // pipe[s]: the value waiting for section s
};

template <int NS>
void LoadLanes(Lanes<NS>& lanes, int first, detail::KernelView const& src, int count)
{
  for (int s = 0; s < count; ++s)
  {
    lanes.k[first + s] = Coef2Of(src.sections[s].design);
    LoadStereo(src, s, lanes.w[0][first + s], lanes.w[1][first + s]);
    lanes.pipe[first + s] = _mm_setzero_pd();
  }
}

// `cur` is the slot that holds w1 after the last step.
template <int NS>
void StoreLanes(Lanes<NS> const& lanes, int cur, int first, detail::KernelView const& src, int count)
{
  for (int s = 0; s < count; ++s) StoreStereo(src, s, lanes.w[cur][first + s], lanes.w[cur ^ 1][first + s]);
}

// One step of the chain made of sections First .. First+Count-1; `cur` is
// w[n & 1], `prev` the other slot. With Edge, only sections whose frame
// n - (s - First) lies in [0, frames) run, and the result says whether the
// last section produced frame n - (Count - 1).
template <int First, int Count, bool Edge, int NS>
TV_DSP_INLINE bool ChainStep(Lanes<NS>* lanes, __m128d* cur, __m128d* prev, __m128d x, __m128d tiny, ptrdiff_t n,
                             ptrdiff_t frames, __m128d& out)
{
  bool produced = !Edge;
  Unroll<Count>([&](auto i) {
    constexpr int s = First + Count - 1 - decltype(i)::value;  // last first: pipe[s] is read before it is refilled
    if constexpr (Edge)
    {
      const ptrdiff_t f = n - (s - First);
      if (f < 0 || f >= frames) return;
    }
    __m128d in;
    if constexpr (s == First)
      in = x;
    else
      in = lanes->pipe[s];
    // Section s works on frame n - (s - First), so its slots swap roles
    // with every section along the chain.
    constexpr bool odd = ((s - First) & 1) != 0;
    __m128d* slot1 = odd ? prev : cur;
    __m128d* slot2 = odd ? cur : prev;
    __m128d w;
    const __m128d y = SectionStep(lanes->k[s], in, slot1[s], slot2[s], tiny, w);
    slot2[s] = w;
    if constexpr (s == First + Count - 1)
    {
      out = y;
      produced = true;
    }
    else
    {
      lanes->pipe[s + 1] = y;
    }
  });
  return produced;
}

// a and c have SL sections, b and d SH; c feeds d. Sections in the lanes:
// a at 0, b at SL, then c and d as one chain at SL + SH.
template <int SL, int SH>
__attribute__((noinline)) void FusedLoop(Lanes<2 * (SL + SH)>* lanes, ptrdiff_t frames, double const* in, double* outA,
                                         double* outB, double* outCD)
{
  constexpr int NS = 2 * (SL + SH);
  constexpr ptrdiff_t lagA = SL - 1, lagB = SH - 1, lagCD = SL + SH - 1;
  const __m128d tiny = _mm_set1_pd(CascadeFilter::kAntiDenormal);
  const ptrdiff_t steps = frames + lagCD;
  __m128d y;
  ptrdiff_t n = 0;
  auto edge = [&](ptrdiff_t n) TV_DSP_LAMBDA_INLINE {
    __m128d* cur = lanes->w[n & 1];
    __m128d* prev = lanes->w[(n & 1) ^ 1];
    // Read the frame before any output is written: an output may be `in`.
    const __m128d x = n < frames ? _mm_loadu_pd(in + 2 * n) : _mm_setzero_pd();
    if (ChainStep<0, SL, true, NS>(lanes, cur, prev, x, tiny, n, frames, y)) _mm_storeu_pd(outA + 2 * (n - lagA), y);
    if (ChainStep<SL, SH, true, NS>(lanes, cur, prev, x, tiny, n, frames, y)) _mm_storeu_pd(outB + 2 * (n - lagB), y);
    if (ChainStep<SL + SH, SL + SH, true, NS>(lanes, cur, prev, x, tiny, n, frames, y))
      _mm_storeu_pd(outCD + 2 * (n - lagCD), y);
  };
  for (; n < lagCD && n < steps; ++n) edge(n);
  for (; n < frames; ++n)
  {
    __m128d* cur = lanes->w[n & 1];
    __m128d* prev = lanes->w[(n & 1) ^ 1];
    const __m128d x = _mm_loadu_pd(in + 2 * n);
    __m128d ya, yb, ycd;
    ChainStep<0, SL, false, NS>(lanes, cur, prev, x, tiny, n, frames, ya);
    ChainStep<SL, SH, false, NS>(lanes, cur, prev, x, tiny, n, frames, yb);
    ChainStep<SL + SH, SL + SH, false, NS>(lanes, cur, prev, x, tiny, n, frames, ycd);
    _mm_storeu_pd(outA + 2 * (n - lagA), ya);
    _mm_storeu_pd(outB + 2 * (n - lagB), yb);
    _mm_storeu_pd(outCD + 2 * (n - lagCD), ycd);
  }
  for (; n < steps; ++n) edge(n);
}

template <int SL, int SH>
void FusedSplit(ptrdiff_t frames, double const* in, detail::KernelView const& a, double* outA,
                detail::KernelView const& b, double* outB, detail::KernelView const& c, detail::KernelView const& d,
                double* outCD)
{
  alignas(16) Lanes<2 * (SL + SH)> lanes;
  LoadLanes(lanes, 0, a, SL);
  LoadLanes(lanes, SL, b, SH);
  LoadLanes(lanes, SL + SH, c, SL);
  LoadLanes(lanes, 2 * SL + SH, d, SH);
  FusedLoop<SL, SH>(&lanes, frames, in, outA, outB, outCD);
  // Every section has processed frames 0 .. frames-1: w1 is in slot frames & 1.
  const int cur = static_cast<int>(frames & 1);
  StoreLanes(lanes, cur, 0, a, SL);
  StoreLanes(lanes, cur, SL, b, SH);
  StoreLanes(lanes, cur, SL + SH, c, SL);
  StoreLanes(lanes, cur, 2 * SL + SH, d, SH);
}

}  // namespace

const detail::FusedForm detail::kFusedSse2 = {
  {{FusedSplit<2, 2>, FusedSplit<2, 4>}, {FusedSplit<4, 2>, FusedSplit<4, 4>}}};
#endif  // TV_DSP_SSE2

}  // namespace Dsp

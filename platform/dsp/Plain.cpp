// The plain path for double-precision stereo, and the fused three-way split.
//
// Both channels of a frame travel together in the two lanes of an SSE2
// register; the lanes never mix, and every lane performs exactly the scalar
// arithmetic of Cascade.h (same operations, same grouping, no contraction),
// so the results are bit-identical to frame-by-frame scalar processing.
//
// Speed comes from skewing: in step n, section s of a chain works on frame
// n - s, using the value that section s - 1 produced in step n - 1. The
// sections of a step are then independent of each other and the processor
// overlaps them; only work without data dependence is reordered.

#include <cstring>
#include <utility>

#include "dsp/Cascade.h"
#include "dsp/Split.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define TV_DSP_SSE2 1
#endif

#if defined(__GNUC__)
#define TV_DSP_INLINE inline __attribute__((always_inline))
#define TV_DSP_LAMBDA_INLINE __attribute__((always_inline))
#else
#define TV_DSP_INLINE inline
#define TV_DSP_LAMBDA_INLINE
#endif

namespace Dsp {

#if TV_DSP_SSE2
namespace {

template <class F, int... I>
TV_DSP_INLINE void UnrollImpl(F& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>()), ...);
}

// f(integral_constant<int, 0>) ... f(integral_constant<int, N - 1>), unrolled.
template <int N, class F>
TV_DSP_INLINE void Unroll(F&& f) {
  UnrollImpl(f, std::make_integer_sequence<int, N>());
}

struct Coef2 {
  __m128d a1, a2, b0, b1, b2;
};

// One frame of both channels through one section.
TV_DSP_INLINE __m128d Tick(Coef2 const& k, __m128d x, __m128d& w1, __m128d& w2, __m128d tiny) {
  const __m128d w =
      _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(k.a1, w1), x), _mm_mul_pd(k.a2, w2)), tiny);
  const __m128d y =
      _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.b0, w), _mm_mul_pd(k.b1, w1)), _mm_mul_pd(k.b2, w2));
  w2 = w1;
  w1 = w;
  return y;
}

// Where one cascade keeps its sections and its plain-path delay state.
struct Source {
  Section const* sections;
  double* state;
  int maxSections;

  double* At(int channel, int section) const {
    return state + (channel * maxSections + section) * 4;
  }
};

// S sections in series, skewed as described at the top.
template <int S>
struct Chain {
  Coef2 k[S];
  __m128d w1[S];
  __m128d w2[S];
  __m128d pipe[S];  // pipe[s], s >= 1: the value waiting for section s

  // Takes sections 0 .. Count-1 of `src` as sections First .. First+Count-1.
  template <int First, int Count>
  TV_DSP_INLINE void Load(Source const& src) {
    Unroll<Count>([&](auto i) {
      constexpr int s = decltype(i)::value;
      Coefficients const& d = src.sections[s].design;
      k[First + s] = {_mm_set1_pd(d.a1), _mm_set1_pd(d.a2), _mm_set1_pd(d.b0),
                      _mm_set1_pd(d.b1), _mm_set1_pd(d.b2)};
      double const* left = src.At(0, s);
      double const* right = src.At(1, s);
      w1[First + s] = _mm_set_pd(right[0], left[0]);
      w2[First + s] = _mm_set_pd(right[1], left[1]);
      pipe[First + s] = _mm_setzero_pd();
    });
  }

  template <int First, int Count>
  TV_DSP_INLINE void Store(Source const& src) const {
    Unroll<Count>([&](auto i) {
      constexpr int s = decltype(i)::value;
      double* left = src.At(0, s);
      double* right = src.At(1, s);
      _mm_storel_pd(left + 0, w1[First + s]);
      _mm_storeh_pd(right + 0, w1[First + s]);
      _mm_storel_pd(left + 1, w2[First + s]);
      _mm_storeh_pd(right + 1, w2[First + s]);
    });
  }

  // A step with every section inside the block; returns the last section's
  // output, frame n - (S - 1).
  TV_DSP_INLINE __m128d Full(__m128d x, __m128d tiny) {
    __m128d out = x;
    Unroll<S>([&](auto i) {
      constexpr int s = S - 1 - decltype(i)::value;  // last first: pipe[s] is read before it is refilled
      __m128d in;
      if constexpr (s == 0)
        in = x;
      else
        in = pipe[s];
      const __m128d y = Tick(k[s], in, w1[s], w2[s], tiny);
      if constexpr (s == S - 1)
        out = y;
      else
        pipe[s + 1] = y;
    });
    return out;
  }

  // A step at the edges of the block: only sections whose frame n - s lies
  // in [0, frames) run. True when the last section produced a frame.
  TV_DSP_INLINE bool Edge(ptrdiff_t n, ptrdiff_t frames, __m128d x, __m128d tiny, __m128d& out) {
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
      const __m128d y = Tick(k[s], in, w1[s], w2[s], tiny);
      if constexpr (s == S - 1) {
        out = y;
        produced = true;
      } else {
        pipe[s + 1] = y;
      }
    });
    return produced;
  }
};

template <int S>
void PlainChain(Source const& src, ptrdiff_t frames, double* dest, ptrdiff_t stride) {
  Chain<S> chain;
  chain.template Load<0, S>(src);
  const __m128d tiny = _mm_set1_pd(CascadeFilter::kAntiDenormal);
  const ptrdiff_t lag = S - 1;
  const ptrdiff_t steps = frames + lag;
  ptrdiff_t n = 0;
  __m128d y;
  for (; n < lag && n < steps; ++n) {
    const __m128d x = n < frames ? _mm_loadu_pd(dest + n * stride) : _mm_setzero_pd();
    if (chain.Edge(n, frames, x, tiny, y)) _mm_storeu_pd(dest + (n - lag) * stride, y);
  }
  for (; n < frames; ++n) {
    y = chain.Full(_mm_loadu_pd(dest + n * stride), tiny);
    _mm_storeu_pd(dest + (n - lag) * stride, y);
  }
  for (; n < steps; ++n) {
    if (chain.Edge(n, frames, _mm_setzero_pd(), tiny, y))
      _mm_storeu_pd(dest + (n - lag) * stride, y);
  }
  chain.template Store<0, S>(src);
}

// The fused split keeps its working set in memory on purpose: sixteen
// sections hold more live values than there are registers, and explicit
// slots (two loads and one store of state per section and step) beat the
// compiler's spilling. The delay values alternate between two slots, so w2
// is overwritten by the new w and nothing is copied.
template <int NS>
struct Lanes {
  Coef2 k[NS];
  __m128d w[2][NS];  // at step n, w[n & 1] holds w1 and the other slot w2
  __m128d pipe[NS];  // pipe[s]: the value waiting for section s
};

template <int NS>
void LoadLanes(Lanes<NS>& lanes, int first, Source const& src, int count) {
  for (int s = 0; s < count; ++s) {
    Coefficients const& d = src.sections[s].design;
    lanes.k[first + s] = {_mm_set1_pd(d.a1), _mm_set1_pd(d.a2), _mm_set1_pd(d.b0),
                          _mm_set1_pd(d.b1), _mm_set1_pd(d.b2)};
    double const* left = src.At(0, s);
    double const* right = src.At(1, s);
    lanes.w[0][first + s] = _mm_set_pd(right[0], left[0]);
    lanes.w[1][first + s] = _mm_set_pd(right[1], left[1]);
    lanes.pipe[first + s] = _mm_setzero_pd();
  }
}

// `cur` is the slot that holds w1 after the last step.
template <int NS>
void StoreLanes(Lanes<NS> const& lanes, int cur, int first, Source const& src, int count) {
  for (int s = 0; s < count; ++s) {
    double* left = src.At(0, s);
    double* right = src.At(1, s);
    _mm_storel_pd(left + 0, lanes.w[cur][first + s]);
    _mm_storeh_pd(right + 0, lanes.w[cur][first + s]);
    _mm_storel_pd(left + 1, lanes.w[cur ^ 1][first + s]);
    _mm_storeh_pd(right + 1, lanes.w[cur ^ 1][first + s]);
  }
}

// One step of the chain made of sections First .. First+Count-1. With Edge,
// only sections whose frame n - (s - First) lies in [0, frames) run; the
// result says whether the last section produced frame n - (Count - 1).
template <int First, int Count, bool Edge, int NS>
TV_DSP_INLINE bool ChainStep(Lanes<NS>* lanes, __m128d const* cur, __m128d* prev, __m128d x,
                             __m128d tiny, ptrdiff_t n, ptrdiff_t frames, __m128d& out) {
  bool produced = !Edge;
  Unroll<Count>([&](auto i) {
    constexpr int s = First + Count - 1 - decltype(i)::value;  // last first: pipe[s] is read before it is refilled
    if constexpr (Edge) {
      const ptrdiff_t f = n - (s - First);
      if (f < 0 || f >= frames) return;
    }
    Coef2 const& k = lanes->k[s];
    __m128d in;
    if constexpr (s == First)
      in = x;
    else
      in = lanes->pipe[s];
    const __m128d w1 = cur[s];
    const __m128d w2 = prev[s];
    const __m128d w =
        _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(k.a1, w1), in), _mm_mul_pd(k.a2, w2)), tiny);
    const __m128d y =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.b0, w), _mm_mul_pd(k.b1, w1)), _mm_mul_pd(k.b2, w2));
    prev[s] = w;
    if constexpr (s == First + Count - 1) {
      out = y;
      produced = true;
    } else {
      lanes->pipe[s + 1] = y;
    }
  });
  return produced;
}

// a and c have SL sections, b and d SH; c feeds d. Sections in the lanes:
// a at 0, b at SL, then c and d as one chain at SL + SH.
template <int SL, int SH>
__attribute__((noinline)) void FusedLoop(Lanes<2 * (SL + SH)>* lanes, ptrdiff_t frames,
                                         double const* in, double* outA, double* outB,
                                         double* outCD) {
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
    if (ChainStep<0, SL, true, NS>(lanes, cur, prev, x, tiny, n, frames, y))
      _mm_storeu_pd(outA + 2 * (n - lagA), y);
    if (ChainStep<SL, SH, true, NS>(lanes, cur, prev, x, tiny, n, frames, y))
      _mm_storeu_pd(outB + 2 * (n - lagB), y);
    if (ChainStep<SL + SH, SL + SH, true, NS>(lanes, cur, prev, x, tiny, n, frames, y))
      _mm_storeu_pd(outCD + 2 * (n - lagCD), y);
  };
  for (; n < lagCD && n < steps; ++n) edge(n);
  for (; n < frames; ++n) {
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
void FusedSplit(ptrdiff_t frames, double const* in, Source const& a, double* outA,
                Source const& b, double* outB, Source const& c, Source const& d,
                double* outCD) {
  alignas(16) Lanes<2 * (SL + SH)> lanes;
  LoadLanes(lanes, 0, a, SL);
  LoadLanes(lanes, SL, b, SH);
  LoadLanes(lanes, SL + SH, c, SL);
  LoadLanes(lanes, 2 * SL + SH, d, SH);
  FusedLoop<SL, SH>(&lanes, frames, in, outA, outB, outCD);
  // After `steps` steps, w1 sits in slot (steps & 1).
  const int cur = frames > 0 ? static_cast<int>((frames + SL + SH - 1) & 1) : 0;
  StoreLanes(lanes, cur, 0, a, SL);
  StoreLanes(lanes, cur, SL, b, SH);
  StoreLanes(lanes, cur, SL + SH, c, SL);
  StoreLanes(lanes, cur, 2 * SL + SH, d, SH);
}

}  // namespace
#endif  // TV_DSP_SSE2

namespace detail {

void ProcessPlainStereo(CascadeFilter& filter, size_t frames, double* dest, int skip) {
#if TV_DSP_SSE2
  const Source src = {filter.MutableSections(), filter.mState, filter.GetMaxSections()};
  const ptrdiff_t n = static_cast<ptrdiff_t>(frames);
  const ptrdiff_t stride = 2 + skip;
  switch (filter.GetNumSections()) {
    case 0: return;
    case 1: PlainChain<1>(src, n, dest, stride); return;
    case 2: PlainChain<2>(src, n, dest, stride); return;
    case 3: PlainChain<3>(src, n, dest, stride); return;
    case 4: PlainChain<4>(src, n, dest, stride); return;
    default: break;
  }
#endif
  filter.PlainScalar(frames, dest, skip);
}

}  // namespace detail

void SplitProcessII(size_t frames, double const* in, CascadeFilter& a, double* outA,
                    CascadeFilter& b, double* outB, CascadeFilter& c, CascadeFilter& d,
                    double* outCD) {
#if TV_DSP_SSE2
  CascadeFilter* all[] = {&a, &b, &c, &d};
  bool plainStereo = true;
  for (CascadeFilter* f : all)
    plainStereo = plainStereo && f->GetNumChannels() == 2 && !f->UsesRampedPath();
  const int sl = a.GetNumSections();
  const int sh = b.GetNumSections();
  if (plainStereo && c.GetNumSections() == sl && d.GetNumSections() == sh &&
      (sl == 2 || sl == 4) && (sh == 2 || sh == 4)) {
    auto source = [](CascadeFilter& f) {
      return Source{f.MutableSections(), f.mState, f.GetMaxSections()};
    };
    const Source sa = source(a), sb = source(b), sc = source(c), sd = source(d);
    const ptrdiff_t n = static_cast<ptrdiff_t>(frames);
    if (sl == 2 && sh == 2) FusedSplit<2, 2>(n, in, sa, outA, sb, outB, sc, sd, outCD);
    if (sl == 2 && sh == 4) FusedSplit<2, 4>(n, in, sa, outA, sb, outB, sc, sd, outCD);
    if (sl == 4 && sh == 2) FusedSplit<4, 2>(n, in, sa, outA, sb, outB, sc, sd, outCD);
    if (sl == 4 && sh == 4) FusedSplit<4, 4>(n, in, sa, outA, sb, outB, sc, sd, outCD);
    return;
  }
#endif
  // The sequence itself. All copies first, so an output that is `in` is
  // still unfiltered while the others are copied from it.
  const size_t bytes = frames * 2 * sizeof(double);
  if (frames > 0) {
    if (outA != in) std::memmove(outA, in, bytes);
    if (outB != in) std::memmove(outB, in, bytes);
    if (outCD != in) std::memmove(outCD, in, bytes);
  }
  a.ProcessII(frames, outA, 0);
  c.ProcessII(frames, outCD, 0);
  b.ProcessII(frames, outB, 0);
  d.ProcessII(frames, outCD, 0);
}

}  // namespace Dsp

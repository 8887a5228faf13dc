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

#include <atomic>
#include <cstring>
#include <utility>

#include "dsp/Cascade.h"
#include "dsp/Cpu.h"
#include "dsp/Split.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define TV_DSP_SSE2 1
#endif

// The fused split also has a four-lane AVX form, chosen at run time, and
// the same loop built for AVX-512VL, whose 32 registers hold all of its
// state (256-bit operations only). AVX and AVX-512 arithmetic rounds exactly
// as SSE2 does (and no FMA is ever used), so the choice changes speed only.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TV_DSP_AVX 1
// Not on Windows: GCC there does not align the stack for spilled 32-byte
// values, and Windows builds run the ramped path, which does not fuse.
#if !defined(_WIN32)
#define TV_DSP_AVX512 1
#endif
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
using Source = detail::PlainView;

// S sections in series, skewed as described at the top, all in registers
// (one cascade of up to four sections fits).
template <int S>
struct Chain {
  Coef2 k[S];
  __m128d w1[S];
  __m128d w2[S];
  __m128d pipe[S];  // pipe[s], s >= 1: the value waiting for section s

  TV_DSP_INLINE void Load(Source const& src) {
    Unroll<S>([&](auto i) {
      constexpr int s = decltype(i)::value;
      Coefficients const& d = src.sections[s].design;
      k[s] = {_mm_set1_pd(d.a1), _mm_set1_pd(d.a2), _mm_set1_pd(d.b0), _mm_set1_pd(d.b1),
              _mm_set1_pd(d.b2)};
      double const* left = src.At(0, s);
      double const* right = src.At(1, s);
      w1[s] = _mm_set_pd(right[0], left[0]);
      w2[s] = _mm_set_pd(right[1], left[1]);
      pipe[s] = _mm_setzero_pd();
    });
  }

  TV_DSP_INLINE void Store(Source const& src) const {
    Unroll<S>([&](auto i) {
      constexpr int s = decltype(i)::value;
      double* left = src.At(0, s);
      double* right = src.At(1, s);
      _mm_storel_pd(left + 0, w1[s]);
      _mm_storeh_pd(right + 0, w1[s]);
      _mm_storel_pd(left + 1, w2[s]);
      _mm_storeh_pd(right + 1, w2[s]);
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
  chain.Load(src);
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
  chain.Store(src);
}

// The SSE2 fused split keeps its working set in memory on purpose: sixteen
// sections hold more live values than there are registers, and explicit
// slots (two loads and one store of state per section and step) beat the
// compiler's spilling. The delay values alternate between two slots, so w2
// is overwritten by the new w and nothing is copied.
template <int NS>
struct Lanes {
  Coef2 k[NS];
  __m128d w[2][NS];  // before frame f, w[f & 1] holds w1 and the other slot w2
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

// One step of the chain made of sections First .. First+Count-1; `cur` is
// w[n & 1], `prev` the other slot. With Edge, only sections whose frame
// n - (s - First) lies in [0, frames) run, and the result says whether the
// last section produced frame n - (Count - 1).
template <int First, int Count, bool Edge, int NS>
TV_DSP_INLINE bool ChainStep(Lanes<NS>* lanes, __m128d* cur, __m128d* prev, __m128d x,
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
    // Section s works on frame n - (s - First), so its slots swap roles
    // with every section along the chain.
    constexpr bool odd = ((s - First) & 1) != 0;
    __m128d* slot1 = odd ? prev : cur;
    __m128d* slot2 = odd ? cur : prev;
    const __m128d w1 = slot1[s];
    const __m128d w2 = slot2[s];
    const __m128d w =
        _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(k.a1, w1), in), _mm_mul_pd(k.a2, w2)), tiny);
    const __m128d y =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.b0, w), _mm_mul_pd(k.b1, w1)), _mm_mul_pd(k.b2, w2));
    slot2[s] = w;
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
  // Every section has processed frames 0 .. frames-1: w1 is in slot frames & 1.
  const int cur = static_cast<int>(frames & 1);
  StoreLanes(lanes, cur, 0, a, SL);
  StoreLanes(lanes, cur, SL, b, SH);
  StoreLanes(lanes, cur, SL + SH, c, SL);
  StoreLanes(lanes, cur, 2 * SL + SH, d, SH);
}

#if TV_DSP_AVX
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

// Four lanes: A and C share one register ([A left, A right, C left, C right]),
// B and D another. A, B and C read frame n at step n; D reads what C produced
// one step earlier, so in the B|D register the D half runs SL frames behind.

template <class F, int... I>
TV_DSP_INLINE void UnrollAvxImpl(F& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>()), ...);
}

template <int N, class F>
TV_DSP_INLINE void UnrollAvx(F&& f) {
  UnrollAvxImpl(f, std::make_integer_sequence<int, N>());
}

struct Coef4 {
  __m256d a1, a2, b0, b1, b2;
};

// Both products with w2 come first, so that w2 is dead by the time w exists
// and w can take its register: no copies between steps.
TV_DSP_INLINE __m256d Tick4(Coef4 const& k, __m256d x, __m256d w1, __m256d w2, __m256d tiny,
                            __m256d& w) {
  const __m256d a2w2 = _mm256_mul_pd(k.a2, w2), b2w2 = _mm256_mul_pd(k.b2, w2);
  w = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.a1, w1), x), a2w2), tiny);
  return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.b0, w), _mm256_mul_pd(k.b1, w1)), b2w2);
}

// Which halves of a register take part in a step.
enum Halves { kNone = 0, kLow = 1, kHigh = 2, kBoth = 3 };

// A chain of S sections is split in two: its coefficients (Chain4), which
// stay in memory and are read as memory operands, and its running values
// (Delay4), which the register allocator keeps in registers: with 32 of
// them all of them, at 48 dB/oct too.
template <int S>
struct Chain4 {
  Coef4 k[S];
  __m256d tiny;  // the anti-denormal offset, read from here like a coefficient
};

template <int S>
struct Delay4 {
  __m256d w1[S];
  __m256d w2[S];
  __m256d pipe[S];  // pipe[s], s >= 1: the value waiting for section s

  TV_DSP_INLINE void Load(Chain4<S>& chain, Source const& lo, Source const& hi) {
    chain.tiny = _mm256_set1_pd(CascadeFilter::kAntiDenormal);
    UnrollAvx<S>([&](auto i) TV_DSP_LAMBDA_INLINE {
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

  TV_DSP_INLINE void Store(Source const& lo, Source const& hi) const {
    UnrollAvx<S>([&](auto i) TV_DSP_LAMBDA_INLINE {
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
  TV_DSP_INLINE __m256d Step(Chain4<S> const& chain, __m256d x, HalvesOf const& halves) {
    __m256d out = x;
    UnrollAvx<S>([&](auto i) TV_DSP_LAMBDA_INLINE {
      constexpr int s = S - 1 - decltype(i)::value;  // last first: pipe[s] is read before it is refilled
      int active = kBoth;
      if constexpr (Edge) {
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
      __m256d y = Tick4(c->k[s], in, w1[s], w2[s], c->tiny, w);
      if (Edge && active != kBoth) {
        // Blending moves bits only; the idle half keeps its state.
        if (active == kLow) {
          w = _mm256_blend_pd(w1[s], w, 0x3);
          w2[s] = _mm256_blend_pd(w2[s], w1[s], 0x3);
          if constexpr (s != S - 1) y = _mm256_blend_pd(pipe[s + 1], y, 0x3);
        } else {
          w = _mm256_blend_pd(w1[s], w, 0xC);
          w2[s] = _mm256_blend_pd(w2[s], w1[s], 0xC);
          if constexpr (s != S - 1) y = _mm256_blend_pd(pipe[s + 1], y, 0xC);
        }
      } else {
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

// The loop of both wide forms; inlined into each, so that the register
// allocator sees the registers of the caller's instruction set.
template <int SL, int SH>
TV_DSP_INLINE void FusedSplitWide(ptrdiff_t frames, double const* in, Source const& a,
                                  double* outA, Source const& b, double* outB, Source const& c,
                                  Source const& d, double* outCD) {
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
    const __m256d x = n < frames ? _mm256_broadcast_pd(reinterpret_cast<__m128d const*>(in + 2 * n))
                                 : _mm256_setzero_pd();
    const __m256d xbd = _mm256_blend_pd(x, fromC, 0xC);
    const __m256d yac = ac.template Step<true>(kac, x, [&](int s) TV_DSP_LAMBDA_INLINE {
      return inBlock(n - s) ? kBoth : kNone;
    });
    const __m256d ybd = bd.template Step<true>(kbd, xbd, [&](int s) TV_DSP_LAMBDA_INLINE {
      return (inBlock(n - s) ? kLow : kNone) | (inBlock(n - SL - s) ? kHigh : kNone);
    });
    if (inBlock(n - lagAC)) {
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
  for (; n + 1 < frames; n += 2) {
    steady(n);
    steady(n + 1);
  }
  if (n < frames) steady(n++);
  for (; n < steps; ++n) edge(n);

  ac.Store(a, c);
  bd.Store(b, d);
  _mm256_zeroupper();
}

template <int SL, int SH>
__attribute__((noinline)) void FusedSplitAvx(ptrdiff_t frames, double const* in, Source const& a,
                                             double* outA, Source const& b, double* outB,
                                             Source const& c, Source const& d, double* outCD) {
  FusedSplitWide<SL, SH>(frames, in, a, outA, b, outB, c, d, outCD);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if TV_DSP_AVX512
// Only this function is built for AVX-512, and only SplitProcessII calls it,
// after GetVectorUnits() said yes.
template <int SL, int SH>
__attribute__((noinline, target("avx512f,avx512vl"))) void FusedSplitAvx512(
    ptrdiff_t frames, double const* in, Source const& a, double* outA, Source const& b,
    double* outB, Source const& c, Source const& d, double* outCD) {
  FusedSplitWide<SL, SH>(frames, in, a, outA, b, outB, c, d, outCD);
}
#endif  // TV_DSP_AVX512
#endif  // TV_DSP_AVX

}  // namespace
#endif  // TV_DSP_SSE2

namespace detail {

bool ProcessPlainStereo(CascadeFilter& filter, size_t frames, double* dest, int skip) {
#if TV_DSP_SSE2
  const Source src = PlainViewOf(filter);
  const ptrdiff_t n = static_cast<ptrdiff_t>(frames);
  const ptrdiff_t stride = 2 + skip;
  switch (filter.GetNumSections()) {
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

bool SplitSimdSupported(SplitSimd simd) {
  switch (simd) {
    case SplitSimd::kAuto: return true;
#if TV_DSP_SSE2
    case SplitSimd::kSse2: return true;
#endif
#if TV_DSP_AVX
    case SplitSimd::kAvx: return GetVectorUnits().avx;
#endif
#if TV_DSP_AVX512
    case SplitSimd::kAvx512: return GetVectorUnits().avx512vl;
#endif
    default: return false;
  }
}

namespace {

// What kAuto runs when no test or benchmark has chosen: the widest form.
SplitSimd WidestSplitSimd() {
  for (SplitSimd simd : {SplitSimd::kAvx512, SplitSimd::kAvx, SplitSimd::kSse2})
    if (SplitSimdSupported(simd)) return simd;
  return SplitSimd::kAuto;
}

std::atomic<SplitSimd> gAutoSplitSimd{SplitSimd::kAuto};

SplitSimd Resolve(SplitSimd simd) {
  if (simd == SplitSimd::kAuto) simd = gAutoSplitSimd.load(std::memory_order_relaxed);
  return simd != SplitSimd::kAuto && SplitSimdSupported(simd) ? simd : WidestSplitSimd();
}

#if TV_DSP_SSE2
template <int SL, int SH>
void RunFused(SplitSimd simd, ptrdiff_t n, double const* in, Source const& a, double* outA,
              Source const& b, double* outB, Source const& c, Source const& d, double* outCD) {
  switch (simd) {
#if TV_DSP_AVX512
    case SplitSimd::kAvx512: FusedSplitAvx512<SL, SH>(n, in, a, outA, b, outB, c, d, outCD); return;
#endif
#if TV_DSP_AVX
    case SplitSimd::kAvx: FusedSplitAvx<SL, SH>(n, in, a, outA, b, outB, c, d, outCD); return;
#endif
    default: FusedSplit<SL, SH>(n, in, a, outA, b, outB, c, d, outCD); return;
  }
}
#endif

}  // namespace

SplitSimd AutoSplitSimd() { return Resolve(SplitSimd::kAuto); }

void SetAutoSplitSimd(SplitSimd simd) { gAutoSplitSimd.store(simd, std::memory_order_relaxed); }

void SplitProcessII(size_t frames, double const* in, CascadeFilter& a, double* outA,
                    CascadeFilter& b, double* outB, CascadeFilter& c, CascadeFilter& d,
                    double* outCD, SplitSimd simd) {
#if TV_DSP_SSE2
  CascadeFilter* all[] = {&a, &b, &c, &d};
  bool plainStereo = true;
  for (CascadeFilter* f : all)
    plainStereo = plainStereo && f->GetNumChannels() == 2 && !f->UsesRampedPath();
  const int sl = a.GetNumSections();
  const int sh = b.GetNumSections();
  if (plainStereo && c.GetNumSections() == sl && d.GetNumSections() == sh &&
      (sl == 2 || sl == 4) && (sh == 2 || sh == 4)) {
    const Source sa = detail::PlainViewOf(a), sb = detail::PlainViewOf(b),
                 sc = detail::PlainViewOf(c), sd = detail::PlainViewOf(d);
    const ptrdiff_t n = static_cast<ptrdiff_t>(frames);
    const SplitSimd form = Resolve(simd);
    if (sl == 2 && sh == 2) RunFused<2, 2>(form, n, in, sa, outA, sb, outB, sc, sd, outCD);
    if (sl == 2 && sh == 4) RunFused<2, 4>(form, n, in, sa, outA, sb, outB, sc, sd, outCD);
    if (sl == 4 && sh == 2) RunFused<4, 2>(form, n, in, sa, outA, sb, outB, sc, sd, outCD);
    if (sl == 4 && sh == 4) RunFused<4, 4>(form, n, in, sa, outA, sb, outB, sc, sd, outCD);
    return;
  }
#endif
  (void)simd;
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

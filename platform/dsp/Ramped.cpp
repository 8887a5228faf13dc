// The ramped path for double-precision stereo: section by section over the
// whole block, both channels in the two lanes of an SSE2 register, the
// running coefficients moving linearly to the design.
//
// Every floating-point operation is a packed or scalar SSE2 instruction,
// also in the x86 build whose ordinary arithmetic is x87: the result must
// not depend on the precision of intermediate values.

#include "dsp/Cascade.h"

#if defined(__i386__) && !defined(__SSE2__) && defined(__GNUC__)
// The x86 build: from here on this file is compiled for SSE2/SSE3 with SSE
// scalar arithmetic (its code runs only on processors that report SSE3).
// The headers above keep the build's own target.
#pragma GCC target("sse2,sse3,fpmath=sse")
#define TV_DSP_RAMPED_SSE2 1
#elif defined(__SSE2__)
#define TV_DSP_RAMPED_SSE2 1
#endif

#if TV_DSP_RAMPED_SSE2
#include <emmintrin.h>
#endif

#if TV_DSP_RAMPED_SSE2
namespace
{

// One frame of both channels through one section with the running coefficients.
inline void Tick(double* p, __m128d a1, __m128d a2, __m128d b0, __m128d b1, __m128d b2, __m128d& w1, __m128d& w2,
                 __m128d inputOffset, __m128d tiny)
{
  const __m128d x = _mm_loadu_pd(p);
  const __m128d w =
    _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(a1, w1), _mm_mul_pd(a2, w2)), _mm_add_pd(x, inputOffset)), tiny);
  const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b1, w1), _mm_mul_pd(b2, w2)), _mm_mul_pd(b0, w));
  _mm_storeu_pd(p, y);
  w2 = w1;
  w1 = w;
}

}  // namespace
#endif

namespace Dsp
{
namespace detail
{

#if TV_DSP_RAMPED_SSE2
bool ProcessRampedStereo(CascadeFilter& filter, size_t frames, double* dest, size_t blockFrames, bool firstPart)
{
  if (frames == 0) return true;
  const KernelView view = KernelViewOf(filter);
  const __m128d inputOffset = _mm_set1_pd(CascadeFilter::kRampedInputOffset);
  const __m128d tiny = _mm_set1_pd(CascadeFilter::kAntiDenormal);
  // The block's frame count converted as an unsigned number.
  const __m128d r = _mm_div_pd(_mm_set1_pd(1.0), _mm_set1_pd(static_cast<double>(blockFrames)));
  Section* sections = view.sections;
  for (int s = 0; s < filter.GetNumSections(); ++s)
  {
    Coefficients& run = sections[s].running;
    Coefficients const& des = sections[s].design;
    // Both lanes of every coefficient register hold the same value.
    __m128d a1 = _mm_set1_pd(run.a1), a2 = _mm_set1_pd(run.a2), b0 = _mm_set1_pd(run.b0), b1 = _mm_set1_pd(run.b1),
            b2 = _mm_set1_pd(run.b2);
    Coefficients& step = sections[s].step;
    if (firstPart)
    {
      _mm_storel_pd(&step.a1, _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(des.a1), a1), r));
      _mm_storel_pd(&step.a2, _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(des.a2), a2), r));
      _mm_storel_pd(&step.b0, _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(des.b0), b0), r));
      _mm_storel_pd(&step.b1, _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(des.b1), b1), r));
      _mm_storel_pd(&step.b2, _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(des.b2), b2), r));
    }
    const __m128d da1 = _mm_set1_pd(step.a1), da2 = _mm_set1_pd(step.a2), db0 = _mm_set1_pd(step.b0),
                  db1 = _mm_set1_pd(step.b1), db2 = _mm_set1_pd(step.b2);

    // Lane 0 is channel 0; the state keeps channel 1 first.
    double* st = view.Ramped(s);
    const int l = KernelView::RampedSlot(0), rr = KernelView::RampedSlot(1);
    __m128d w1 = _mm_set_pd(st[rr], st[l]);
    __m128d w2 = _mm_set_pd(st[rr + 1], st[l + 1]);

    size_t f = 0;
    // While a1' differs from a1 (unordered counts as different), all five move.
    // Once equal they stay equal for the rest of the block.
    for (; f < frames && !(_mm_cvtsd_f64(a1) == des.a1); ++f)
    {
      a1 = _mm_add_pd(a1, da1);
      a2 = _mm_add_pd(a2, da2);
      b0 = _mm_add_pd(b0, db0);
      b1 = _mm_add_pd(b1, db1);
      b2 = _mm_add_pd(b2, db2);
      Tick(dest + 2 * f, a1, a2, b0, b1, b2, w1, w2, inputOffset, tiny);
    }
    for (; f < frames; ++f) Tick(dest + 2 * f, a1, a2, b0, b1, b2, w1, w2, inputOffset, tiny);

    _mm_storel_pd(&run.a1, a1);
    _mm_storel_pd(&run.a2, a2);
    _mm_storel_pd(&run.b0, b0);
    _mm_storel_pd(&run.b1, b1);
    _mm_storel_pd(&run.b2, b2);
    _mm_storel_pd(st + l, w1);
    _mm_storeh_pd(st + rr, w1);
    _mm_storel_pd(st + l + 1, w2);
    _mm_storeh_pd(st + rr + 1, w2);
  }
  return true;
}
#else
bool ProcessRampedStereo(CascadeFilter&, size_t, double*, size_t, bool) { return false; }
#endif

}  // namespace detail
}  // namespace Dsp

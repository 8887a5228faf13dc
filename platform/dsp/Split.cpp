// The fused three-way split: which form runs, and the sequence it stands
// for where none fuses. The forms themselves are in Split*.cpp.

#include "dsp/Split.h"

#include <atomic>
#include <cstring>

#include "dsp/Cpu.h"
#include "dsp/Forms.h"

namespace Dsp
{

namespace
{

#if TV_DSP_SSE2
bool Always() { return true; }
#if TV_DSP_AVX
bool HasAvx() { return GetVectorUnits().avx; }
#endif
#if TV_DSP_AVX512
bool HasAvx512() { return GetVectorUnits().avx512vl; }
#endif

// The forms this build has, widest first: one row each.
struct Form
{
  SplitSimd simd;
  detail::FusedForm const* kernels;
  bool (*supported)();  // by this processor and system
};
const Form kForms[] = {
#if TV_DSP_AVX512
  {SplitSimd::kAvx512, &detail::kFusedAvx512, HasAvx512},
#endif
#if TV_DSP_AVX
  {SplitSimd::kAvx, &detail::kFusedAvx, HasAvx},
#endif
  {SplitSimd::kSse2, &detail::kFusedSse2, Always},
};

Form const* FormOf(SplitSimd simd)
{
  for (Form const& form : kForms)
    if (form.simd == simd) return &form;
  return nullptr;
}
#endif

}  // namespace

bool SplitSimdSupported(SplitSimd simd)
{
  if (simd == SplitSimd::kAuto) return true;
#if TV_DSP_SSE2
  Form const* form = FormOf(simd);
  return form && form->supported();
#else
  return false;
#endif
}

namespace
{

// What kAuto runs when no test or benchmark has chosen: the widest form.
SplitSimd WidestSplitSimd()
{
#if TV_DSP_SSE2
  for (Form const& form : kForms)
    if (form.supported()) return form.simd;
#endif
  return SplitSimd::kAuto;
}

std::atomic<SplitSimd> gAutoSplitSimd{SplitSimd::kAuto};

SplitSimd Resolve(SplitSimd simd)
{
  if (simd == SplitSimd::kAuto) simd = gAutoSplitSimd.load(std::memory_order_relaxed);
  return simd != SplitSimd::kAuto && SplitSimdSupported(simd) ? simd : WidestSplitSimd();
}

#if TV_DSP_SSE2
// A supported form (Resolve's answer) for these section counts; null where
// the split does not fuse them.
detail::FusedKernel FusedKernelFor(SplitSimd simd, int sl, int sh)
{
  if ((sl != 2 && sl != 4) || (sh != 2 && sh != 4)) return nullptr;
  Form const* form = FormOf(simd);
  return form ? form->kernels->shape[sl == 4][sh == 4] : nullptr;
}
#endif

}  // namespace

SplitSimd AutoSplitSimd() { return Resolve(SplitSimd::kAuto); }

void SetAutoSplitSimd(SplitSimd simd) { gAutoSplitSimd.store(simd, std::memory_order_relaxed); }

void SplitProcessII(size_t frames, double const* in, CascadeFilter& a, double* outA, CascadeFilter& b, double* outB,
                    CascadeFilter& c, CascadeFilter& d, double* outCD, SplitSimd simd)
{
#if TV_DSP_SSE2
  CascadeFilter* all[] = {&a, &b, &c, &d};
  bool plainStereo = true;
  for (CascadeFilter* f : all) plainStereo = plainStereo && f->GetNumChannels() == 2 && !f->UsesRampedPath();
  const int sl = a.GetNumSections();
  const int sh = b.GetNumSections();
  if (plainStereo && c.GetNumSections() == sl && d.GetNumSections() == sh)
  {
    if (detail::FusedKernel run = FusedKernelFor(Resolve(simd), sl, sh))
    {
      run(static_cast<ptrdiff_t>(frames), in, detail::KernelViewOf(a), outA, detail::KernelViewOf(b), outB,
          detail::KernelViewOf(c), detail::KernelViewOf(d), outCD);
      return;
    }
  }
#endif
  (void)simd;
  // The sequence itself. All copies first, so an output that is `in` is
  // still unfiltered while the others are copied from it.
  const size_t bytes = frames * 2 * sizeof(double);
  if (frames > 0)
  {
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

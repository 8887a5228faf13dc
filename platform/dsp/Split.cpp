// The fused three-way split: which form runs, and the sequence it stands
// for where none fuses. The forms themselves are in Split*.cpp.

#include "dsp/Split.h"

#include <atomic>
#include <cstring>

#include "dsp/Cpu.h"
#include "dsp/Forms.h"

namespace Dsp {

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
// A supported form (Resolve's answer) for these section counts; null where
// the split does not fuse them.
detail::FusedKernel FusedKernelFor(SplitSimd simd, int sl, int sh) {
  if ((sl != 2 && sl != 4) || (sh != 2 && sh != 4)) return nullptr;
  detail::FusedForm const* form = &detail::kFusedSse2;
#if TV_DSP_AVX
  if (simd == SplitSimd::kAvx) form = &detail::kFusedAvx;
#endif
#if TV_DSP_AVX512
  if (simd == SplitSimd::kAvx512) form = &detail::kFusedAvx512;
#endif
  return form->shape[sl == 4][sh == 4];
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
  if (plainStereo && c.GetNumSections() == sl && d.GetNumSections() == sh) {
    if (detail::FusedKernel run = FusedKernelFor(Resolve(simd), sl, sh)) {
      run(static_cast<ptrdiff_t>(frames), in, detail::PlainViewOf(a), outA, detail::PlainViewOf(b),
          outB, detail::PlainViewOf(c), detail::PlainViewOf(d), outCD);
      return;
    }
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

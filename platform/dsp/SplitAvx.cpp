// The AVX form of the fused split: the loop of SplitWide.h in sixteen
// registers.

#include "dsp/SplitWide.h"

#if TV_DSP_AVX
namespace Dsp
{
namespace
{

template <int SL, int SH>
__attribute__((target("avx"))) void FusedSplitAvx(ptrdiff_t frames, double const* in, detail::KernelView const& a,
                                                  double* outA, detail::KernelView const& b, double* outB,
                                                  detail::KernelView const& c, detail::KernelView const& d,
                                                  double* outCD)
{
  FusedSplitWide<SL, SH>(frames, in, a, outA, b, outB, c, d, outCD);
}

}  // namespace

const detail::FusedForm detail::kFusedAvx = {
  {{FusedSplitAvx<2, 2>, FusedSplitAvx<2, 4>}, {FusedSplitAvx<4, 2>, FusedSplitAvx<4, 4>}}};

}  // namespace Dsp
#endif  // TV_DSP_AVX

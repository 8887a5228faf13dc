// The AVX-512VL form of the fused split: the loop of SplitWide.h with 32
// registers, which hold every delay value (256-bit operations only).

#include "dsp/SplitWide.h"

#if TV_DSP_AVX512
namespace Dsp
{
namespace
{

// Only this function is built for AVX-512, and only the split calls it,
// after GetVectorUnits() said yes.
template <int SL, int SH>
__attribute__((target("avx512f,avx512vl"))) void
FusedSplitAvx512(ptrdiff_t frames, double const* in, detail::KernelView const& a, double* outA,
                 detail::KernelView const& b, double* outB, detail::KernelView const& c, detail::KernelView const& d,
                 double* outCD)
{
  FusedSplitWide<SL, SH>(frames, in, a, outA, b, outB, c, d, outCD);
}

}  // namespace

const detail::FusedForm detail::kFusedAvx512 = {
  {{FusedSplitAvx512<2, 2>, FusedSplitAvx512<2, 4>}, {FusedSplitAvx512<4, 2>, FusedSplitAvx512<4, 4>}}};

}  // namespace Dsp
#endif  // TV_DSP_AVX512

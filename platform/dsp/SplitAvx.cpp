// The AVX form of the fused split: the loop of SplitWide.h in sixteen
// registers.

// These keep the build's own target; the helpers after the pragma are built
// for AVX.
#include <immintrin.h>
#include <utility>

#include "dsp/Forms.h"

#if TV_DSP_AVX
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

#include "dsp/Kernel.h"
#include "dsp/SplitWide.h"

namespace Dsp {
namespace {

template <int SL, int SH>
void FusedSplitAvx(ptrdiff_t frames, double const* in, detail::PlainView const& a, double* outA,
                   detail::PlainView const& b, double* outB, detail::PlainView const& c,
                   detail::PlainView const& d, double* outCD) {
  FusedSplitWide<SL, SH>(frames, in, a, outA, b, outB, c, d, outCD);
}

}  // namespace

const detail::FusedForm detail::kFusedAvx = {
    {{FusedSplitAvx<2, 2>, FusedSplitAvx<2, 4>}, {FusedSplitAvx<4, 2>, FusedSplitAvx<4, 4>}}};

}  // namespace Dsp

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // TV_DSP_AVX

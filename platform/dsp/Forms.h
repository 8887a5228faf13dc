#pragma once
// Which kernel forms this build has, and how the fused split (Split.cpp)
// reaches the forms, each in its own file built for its own instruction
// set. Nothing here depends on the instruction set of the including file.

#include <cstddef>

#include "dsp/Cascade.h"

// Two SSE2 lanes: the plain path's kernel and the first form of the split.
#if defined(__SSE2__)
#define TV_DSP_SSE2 1
#endif

// The fused split also has a four-lane AVX form, chosen at run time, and
// the same loop built for AVX-512VL, whose 32 registers hold all of its
// state (256-bit operations only). AVX and AVX-512 arithmetic rounds exactly
// as SSE2 does (and no FMA is ever used), so the choice changes speed only.
#if defined(__x86_64__) && defined(__GNUC__)
#define TV_DSP_AVX 1
// Not on Windows: GCC there does not align the stack for spilled 32-byte
// values, and Windows builds run the ramped path, which does not fuse.
#if !defined(_WIN32)
#define TV_DSP_AVX512 1
#endif
#endif

namespace Dsp
{
namespace detail
{

// One form of the fused split for one pair of section counts: a and c have
// the first count, b and d the second.
using FusedKernel = void (*)(ptrdiff_t frames, double const* in, KernelView const& a, double* outA, KernelView const& b,
                             double* outB, KernelView const& c, KernelView const& d, double* outCD);

// One form for every pair of section counts it fuses, 2 or 4 each. (No
// member functions: a copy of one built for a wider set could be linked in
// for everyone.)
struct FusedForm
{
  FusedKernel shape[2][2];  // [first count is 4][second count is 4]
};

#if TV_DSP_SSE2
extern const FusedForm kFusedSse2;  // SplitSse2.cpp
#endif
#if TV_DSP_AVX
extern const FusedForm kFusedAvx;  // SplitAvx.cpp
#endif
#if TV_DSP_AVX512
extern const FusedForm kFusedAvx512;  // SplitAvx512.cpp
#endif

}  // namespace detail

}  // namespace Dsp

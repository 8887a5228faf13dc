#pragma once
// One input feeding three cascades, the third followed by a fourth.

#include <cstddef>

#include "dsp/Cascade.h"

namespace Dsp
{

// Gives, bit for bit, what this sequence gives:
//   copy in to outA, outB and outCD;
//   a.ProcessII(frames, outA);  c.ProcessII(frames, outCD);
//   b.ProcessII(frames, outB);  d.ProcessII(frames, outCD);
// `in` and the outputs hold `frames` interleaved stereo frames (no skip).
// The three outputs must not overlap one another; any one of them may be `in`.
//
// On the plain path the four filters advance together, frame by frame, so
// that their dependency chains overlap; otherwise (ramped path, other channel
// counts, section counts other than 2 or 4, a and c or b and d differing)
// it runs the sequence above as written.
//
// `simd` picks the form of the fused loop (tests and benchmarks compare
// them); every form gives the same bits:
//   kSse2    two lanes (both channels of one cascade), state in memory slots;
//   kAvx     four lanes (two cascades), sixteen registers;
//   kAvx512  the AVX loop with the 32 registers of AVX-512VL, every delay
//            value in a register (256-bit operations only; x86-64, not Windows).
// kAuto runs AutoSplitSimd(); a form this build, processor or system lacks
// runs as kAuto would without a choice made: the widest supported form.
// Valgrind reports neither AVX-512 nor its register state, so under
// callgrind kAuto runs the AVX form.
enum class SplitSimd
{
  kAuto,
  kSse2,
  kAvx,
  kAvx512
};

void SplitProcessII(size_t frames, double const* in, CascadeFilter& a, double* outA, CascadeFilter& b, double* outB,
                    CascadeFilter& c, CascadeFilter& d, double* outCD, SplitSimd simd = SplitSimd::kAuto);

// Whether this build, processor and system can run the fused loop with `simd`.
bool SplitSimdSupported(SplitSimd simd);

// The form kAuto runs: the widest supported one, or what SetAutoSplitSimd
// chose if that is supported. kAuto when this build has no fused loop.
SplitSimd AutoSplitSimd();

// For tests and benchmarks that reach the split through other code: makes
// kAuto run `simd` (kAuto: the widest again). Any thread; a split already
// running keeps its form.
void SetAutoSplitSimd(SplitSimd simd);

}  // namespace Dsp

#pragma once
// One input feeding three cascades, the third followed by a fourth.

#include <cstddef>

#include "dsp/Cascade.h"

namespace Dsp {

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
// `simd` picks the instruction set of the fused loop (tests and benchmarks
// compare them); every choice gives the same bits. kAuto takes AVX where
// the processor and system support it.
enum class SplitSimd { kAuto, kSse2, kAvx };

void SplitProcessII(size_t frames, double const* in,
                    CascadeFilter& a, double* outA,
                    CascadeFilter& b, double* outB,
                    CascadeFilter& c, CascadeFilter& d, double* outCD,
                    SplitSimd simd = SplitSimd::kAuto);

// Whether this build and processor can run the fused loop with `simd`.
bool SplitSimdSupported(SplitSimd simd);

}  // namespace Dsp

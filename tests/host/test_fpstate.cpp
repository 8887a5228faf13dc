// The Linux module gives the same bits whatever x87 and SSE state its host
// calls with (the session and its table: FpStateSession.h).

#if defined(__x86_64__) || defined(__i386__)
#include "FpStateSession.h"
#include "Instance.h"

using host::Instance;

TEST(FloatingPointState, SixtyFourBitSessionGivesTheSameBitsWhateverTheHostsState)
{
  fpstate::ExpectSameBitsUnderEveryHostState<Instance, double>();
}

TEST(FloatingPointState, ThirtyTwoBitSessionGivesTheSameBitsWhateverTheHostsState)
{
  fpstate::ExpectSameBitsUnderEveryHostState<Instance, float>();
}
#endif

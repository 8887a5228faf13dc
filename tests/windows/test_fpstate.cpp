// The Windows modules give the same bits whatever x87 precision and MXCSR
// their host calls with (the session and its table: FpStateSession.h).

#include "FpStateSession.h"
#include "WinHost.h"

using winhost::Instance;
using winhost::Module;

TEST(WindowsFloatingPointState, SixtyFourBitSessionGivesTheSameBitsWhateverTheHostsState)
{
  Module keepLoaded;  // loaded once, before any host state is set
  ASSERT_NE(keepLoaded.Handle(), nullptr);
  fpstate::ExpectSameBitsUnderEveryHostState<Instance, double>();
}

TEST(WindowsFloatingPointState, ThirtyTwoBitSessionGivesTheSameBitsWhateverTheHostsState)
{
  Module keepLoaded;
  ASSERT_NE(keepLoaded.Handle(), nullptr);
  fpstate::ExpectSameBitsUnderEveryHostState<Instance, float>();
}
